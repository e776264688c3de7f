// The stock pictures of the commands, 16 x 15 pixels each, as rows of letters: a letter is a colour
// of the palette below, "." is transparent. The numbers are the positions in the UI manager's strip
// (bitmap 102) that the modules copy into their own image lists.
#pragma once

namespace orva_stock
{
struct picture
{
    int index;
    const char *rows[15];
};

// k dark, s grey, w white, r red, o orange, y yellow, g green, d dark green, b blue, l light
// blue, c cyan, n brown, p purple, t tan.
inline constexpr picture kPictures[] = {
    {4, // settings: a gear
     {"......kkkk......", "...kk.kssk.kk...", "..kssksssskssk..", "..ksssssssssssk.", "...kssskkkssssk.",
      ".kksssk..kssskk.", ".ksssk....ksssk.", ".ksssk....ksssk.", ".kksssk..ksssskk", "...ksssskkksssk.",
      "..ksssssssssssk.", "..kssksssskssk..", "...kk.kssk.kk...", "......kkkk......", "................"}},
    {5, // address search: a magnifier over a house
     {"................", "...kkkkk........", "..kwwwwwk.......", ".kwwwrwwwk......", ".kwwrrrwwk......",
      ".kwrrrrrwk......", ".kwwtttwwk......", ".kwwtktwwk......", "..kwtktwk.......", "...kkkkkkk......",
      "........kkk.....", ".........kkk....", "..........kkk...", "...........kkk..", "............kk.."}},
    {6, // print: a printer with its sheet
     {"....kkkkkkkk....", "....kwwwwwwk....", "....kwkkkkwk....", "....kwwwwwwk....", ".kkkkkkkkkkkkkk.",
      "kssssssssssssssk", "ksssssssssssgssk", "kssssssssssssssk", "kskkkkkkkkkkkksk", "kskwwwwwwwwwwksk",
      "kkkwkkkkkkkkwkkk", "...wwwwwwwwww...", "...wkkkkkkkkw...", "...wwwwwwwwww...", "...kkkkkkkkkk..."}},
    {7, // distance: a ruler
     {"................", "................", "................", "................", "kkkkkkkkkkkkkkkk",
      "kyyyyyyyyyyyyyyk", "kykykykykykykyyk", "kykykykykykykyyk", "kykyykyykyykyyyk", "kyyyyyyyyyyyyyyk",
      "kyyyyyyyyyyyyyyk", "kkkkkkkkkkkkkkkk", "................", "................", "................"}},
    {8, // area: a filled polygon with its corners
     {"................", "..kk............", "..kbkk..........", "..klbbkk........", "..kllllbkk......",
      "..kllllllbkkk...", "..klllllllllbk..", ".kllllllllllllk.", ".klllllllllllk..", ".kllllllllllk...",
      "kllllllllllk....", "klllllllllk.....", "kkkkkkkkkkk.....", "................", "................"}},
    {9, // latitude and longitude lines: a globe's grid
     {".....kkkkkk.....", "...kkbbkkbbkk...", "..kbbbkbbkbbbk..", ".kbbbkbbbbkbbbk.", ".kkkkkkkkkkkkkk.",
      "kbbbkbbbbbbkbbbk", "kbbkbbbbbbbbkbbk", "kkkkkkkkkkkkkkkk", "kbbkbbbbbbbbkbbk", "kbbbkbbbbbbkbbbk",
      ".kkkkkkkkkkkkkk.", ".kbbbkbbbbkbbbk.", "..kbbbkbbkbbbk..", "...kkbbkkbbkk...", ".....kkkkkk....."}},
    {11, // compass: a rose with its north point
     {".......k........", "......krk.......", "......krk.......", ".....krrrk......", "..k..krrrk..k...",
      "...kkkrrrkkk....", "...kwwkkkwwk....", "kwwwwwk.kwwwwwk.", "...kwwkkkwwk....", "...kkkwwwkkk....",
      "..k..kwwwk..k...", ".....kwwwk......", "......kwk.......", "......kwk.......", ".......k........"}},
    {12, // help: a question mark
     {"....kkkkkk......", "...kbbbbbbk.....", "..kbbkkkkbbk....", "..kbk....kbbk...", "...k.....kbbk...",
      ".........kbbk...", "........kbbk....", ".......kbbk.....", "......kbbk......", "......kbbk......",
      ".......kk.......", "................", "......kbbk......", "......kbbk......", ".......kk......."}},
    {13, // cross-section: a terrain profile under its line
     {"................", "kkkkkkkkkkkkkkkk", "................", "................", "........n.......",
      ".......nnn......", "......nnnnn.....", "..n..nnnnnnn....", ".nnnnnnnnnnnn...", "nnnnnnnnnnnnnn.n",
      "nnnnnnnnnnnnnnnn", "nnnnnnnnnnnnnnnn", "nnnnnnnnnnnnnnnn", "kkkkkkkkkkkkkkkk", "................"}},
    {14, // scale: a scale bar
     {"................", "................", "................", "................", "................",
      "k.......k......k", "k.......k......k", "kkkkkkkkkkkkkkkk", "kwwwwwwwkkkkkkkk", "kwwwwwwwkkkkkkkk",
      "kkkkkkkkkkkkkkkk", "................", "................", "................", "................"}},
    {15, // drag scroll: an open hand
     {"......kk........", "...kk.kwk.kk....", "..kwwkkwkkwwk...", "..kwwkwwkkwwk.kk", "..kwwkwwkkwwkkwk",
      "...kwwkwwkwwkkwk", "...kwwwwwwwwkwwk", "kk.kwwwwwwwwwwk.", "kwkkwwwwwwwwwwk.", "kwwkwwwwwwwwwk..",
      ".kwwwwwwwwwwwk..", "..kwwwwwwwwwk...", "...kwwwwwwwwk...", "....kwwwwwwk....", "....kkkkkkkk...."}},
    {16, // grip scroll: arrows to the four sides
     {".......k........", "......kbk.......", ".....kbbbk......", ".......b........", "...k...b...k....",
      "..kb...b...bk...", ".kbbbbbbbbbbbk..", "..kb...b...bk...", "...k...b...k....", ".......b........",
      ".....kbbbk......", "......kbk.......", ".......k........", "................", "................"}},
    {17, // vehicles: a car
     {"................", "................", "................", "....kkkkkk......", "...krrlllrk.....",
      "..krrlllllrk....", ".krrrrrrrrrrkk..", "krrrrrrrrrrrrrk.", "krrrrrrrrrrrrrk.", "krkkrrrrrrrkkrk.",
      "kkskskkkkkkskskk", "..ksk.....ksk...", "...k.......k....", "................", "................"}},
    {19, // one pane
     {"................", "kkkkkkkkkkkkkkkk", "kbbbbbbbbbbbbbbk", "kkkkkkkkkkkkkkkk", "kwwwwwwwwwwwwwwk",
      "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk",
      "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kkkkkkkkkkkkkkkk", "................"}},
    {20, // two panes side by side
     {"................", "kkkkkkkkkkkkkkkk", "kbbbbbbbbbbbbbbk", "kkkkkkkkkkkkkkkk", "kwwwwwwkwwwwwwwk",
      "kwwwwwwkwwwwwwwk", "kwwwwwwkwwwwwwwk", "kwwwwwwkwwwwwwwk", "kwwwwwwkwwwwwwwk", "kwwwwwwkwwwwwwwk",
      "kwwwwwwkwwwwwwwk", "kwwwwwwkwwwwwwwk", "kwwwwwwkwwwwwwwk", "kkkkkkkkkkkkkkkk", "................"}},
    {21, // two panes one over the other
     {"................", "kkkkkkkkkkkkkkkk", "kbbbbbbbbbbbbbbk", "kkkkkkkkkkkkkkkk", "kwwwwwwwwwwwwwwk",
      "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kkkkkkkkkkkkkkkk", "kwwwwwwwwwwwwwwk",
      "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kkkkkkkkkkkkkkkk", "................"}},
    {22, // four panes
     {"................", "kkkkkkkkkkkkkkkk", "kbbbbbbbbbbbbbbk", "kkkkkkkkkkkkkkkk", "kwwwwwwkwwwwwwwk",
      "kwwwwwwkwwwwwwwk", "kwwwwwwkwwwwwwwk", "kwwwwwwkwwwwwwwk", "kkkkkkkkkkkkkkkk", "kwwwwwwkwwwwwwwk",
      "kwwwwwwkwwwwwwwk", "kwwwwwwkwwwwwwwk", "kwwwwwwkwwwwwwwk", "kkkkkkkkkkkkkkkk", "................"}},
    {23, // panes moved together: two links of a chain
     {"................", "................", "................", "..kkkkk.........", ".kssssskk.......",
      "ks.....ssk......", "ks...kkkkskkk...", "ks..ks.ks.sssk..", ".kssskk.kk...sk.", "..kkkkskkk...sk.",
      "......kss.....sk", ".......kkssssk..", ".........kkkk...", "................", "................"}},
    {24, // synchronise the view: an eye
     {"................", "................", "................", ".....kkkkkk.....", "...kkwwwwwwkk...",
      "..kwwwwkkwwwwk..", ".kwwwwkbbkwwwwk.", "kwwwwkbkkbkwwwwk", ".kwwwwkbbkwwwwk.", "..kwwwwkkwwwwk..",
      "...kkwwwwwwkk...", ".....kkkkkk.....", "................", "................", "................"}},
    {25, // a folder
     {"................", "................", ".kkkkk..........", "kyyyyyk.........", "kyyyyyykkkkkkkk.",
      "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.",
      "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.", "kkkkkkkkkkkkkkk.", "................", "................"}},
    {26, // a mark: a pin
     {"................", ".....kkkkk......", "....krrrrrk.....", "...krrwwrrrk....", "...krwwrrrrk....",
      "...krrrrrrrk....", "...krrrrrrrk....", "....krrrrrk.....", ".....krrrk......", "......krk.......",
      "......krk.......", ".......k........", ".......k........", "................", "................"}},
    {27, // attribute search: a magnifier over a table
     {"kkkkkkkkkkk.....", "kwwkwwwkwwk.....", "kkkkkkkkkkk.....", "kwwkwkkkkkk.....", "kkkkkwwwwwk.....",
      "kwwkwwwwwwwk....", "kkkkwwbbwwwk....", "kwwkwwbwwwwk....", "kkkkwwwwwwwk....", "....kwwwwwk.....",
      ".....kkkkkkk....", "..........kkk...", "...........kkk..", "............kkk.", ".............kk."}},
    {28, // position jump: a target
     {".......k........", ".....kkrkk......", "...kkwwrwwkk....", "..kwwwwrwwwwk...", "..kwwkkrkkwwk...",
      ".kwwkwwrwwkwwk..", "kkkkkkkrkkkkkkk.", "rrrrrrrrrrrrrrr.", "kkkkkkkrkkkkkkk.", ".kwwkwwrwwkwwk..",
      "..kwwkkrkkwwk...", "..kwwwwrwwwwk...", "...kkwwrwwkk....", ".....kkrkk......", ".......k........"}},
    {29, // the object tree: layers
     {"................", "......kkkk......", "....kkggggkk....", "..kkggggggggkk..", "kkggggggggggggkk",
      "..kkggggggggkk..", "k...kkggggkk...k", "kkk...kkkk...kkk", "..kkk......kkk..", "k...kkk..kkk...k",
      "kkk...kkkk...kkk", "..kkk......kkk..", "....kkk..kkk....", "......kkkk......", "................"}},
    {30, // open KML: an open folder with a pin
     {"..........kkk...", ".........krrrk..", ".kkkkk...krwrk..", "kyyyyyk...krk...", "kyyyyyykkkkrkkk.",
      "kyyyyyyyyyyyyyk.", "kyykkkkkkkkkkkkk", "kyktttttttttttk.", "kyktttttttttttk.", "kykttttttttttk..",
      "kkttttttttttk...", "kkttttttttttk...", "kkkkkkkkkkkk....", "................", "................"}},
    {31, // open shape file: an open folder with a polygon
     {"...........k....", "..........kbk...", ".kkkkk...kbbbk..", "kyyyyyk.kbbbbbk.", "kyyyyyykkkkkkkk.",
      "kyyyyyyyyyyyyyk.", "kyykkkkkkkkkkkkk", "kyktttttttttttk.", "kyktttttttttttk.", "kykttttttttttk..",
      "kkttttttttttk...", "kkttttttttttk...", "kkkkkkkkkkkk....", "................", "................"}},
    {32, // open point data: an open folder with points
     {"........k...k...", ".......kgk.kgk..", ".kkkkk..k...k...", "kyyyyyk....k....", "kyyyyyykkkkgkkk.",
      "kyyyyyyyyyyyyyk.", "kyykkkkkkkkkkkkk", "kyktttttttttttk.", "kyktttttttttttk.", "kykttttttttttk..",
      "kkttttttttttk...", "kkttttttttttk...", "kkkkkkkkkkkk....", "................", "................"}},
    {33, // remove: a red cross
     {"................", ".kk.........kk..", "krrk.......krrk.", ".krrk.....krrk..", "..krrk...krrk...",
      "...krrk.krrk....", "....krrkrrk.....", ".....krrrk......", "....krrkrrk.....", "...krrk.krrk....",
      "..krrk...krrk...", ".krrk.....krrk..", "krrk.......krrk.", ".kk.........kk..", "................"}},
    {34, // undo: an arrow turning back to the left
     {"................", "................", "....k...........", "...kbk..........", "..kbbkkkkkkk....",
      ".kbbbbbbbbbbkk..", "..kbbkkkkkkbbk..", "...kbk.....kbbk.", "....k.......kbk.", "............kbk.",
      "...........kbbk.", ".........kkbbk..", ".........kbbk...", ".........kkk....", "................"}},
    {35, // redo: an arrow turning on to the right
     {"................", "................", "...........k....", "..........kbk...", "....kkkkkkkbbk..",
      "..kkbbbbbbbbbbk.", "..kbbkkkkkkbbk..", ".kbbk.....kbk...", ".kbk.......k....", ".kbk............",
      ".kbbk...........", "..kbbkk.........", "...kbbk.........", "....kkk.........", "................"}},
    {36, // save: a diskette
     {"kkkkkkkkkkkkkkk.", "kbkwwwwwwwwwkbbk", "kbkwwwwwwwwwkbbk", "kbkwwwwwwwwwkbbk", "kbkwwwwwwwwwkbbk",
      "kbkkkkkkkkkkkbbk", "kbbbbbbbbbbbbbbk", "kbbbbbbbbbbbbbbk", "kbbkkkkkkkkkkbbk", "kbbkssssskkskbbk",
      "kbbkssssskkskbbk", "kbbkssssskkskbbk", "kbbkssssssssskbk", "kkkkkkkkkkkkkkkk", "................"}},
    {39, // movie: a film strip
     {"................", "kkkkkkkkkkkkkkkk", "kwkwkwkwkwkwkwkk", "kkkkkkkkkkkkkkkk", "kllllkllllkllllk",
      "klbblkllblkbbllk", "klbblklbblkbbllk", "kllllkllllkllllk", "klgglklgglkggllk", "kllllkllllkllllk",
      "kkkkkkkkkkkkkkkk", "kwkwkwkwkwkwkwkk", "kkkkkkkkkkkkkkkk", "................", "................"}},
    {40, // underground cliff: ground layers cut open
     {"................", "gggggggg........", "ggggggggk.......", "nnnnnnnnk.......", "nnnnnnnnk.......",
      "ttttttttk.......", "ttttttttkggggggg", "nnnnnnnnknnnnnnn", "nnnnnnnnknnnnnnn", "sssssssskttttttt",
      "ssssssssknnnnnnn", "ssssssssknnnnnnn", "ssssssssksssssss", "ssssssssksssssss", "................"}},
    {41, // overlay "new": a green plus in the corner
     {"................", "................", "................", "................", "................",
      "................", "................", "................", "..........kkk...", "..........kgk...",
      "........kkkgkkk.", "........kgggggk.", "........kkkgkkk.", "..........kgk...", "..........kkk..."}},
    {44, // overlay "add": a green plus in the corner
     {"................", "................", "................", "................", "................",
      "................", "................", "................", "..........kkk...", "..........kgk...",
      "........kkkgkkk.", "........kgggggk.", "........kkkgkkk.", "..........kgk...", "..........kkk..."}},
    {85, // favourite: a star
     {".......k........", "......kyk.......", "......kyk.......", ".....kyyyk......", "kkkkkkyyykkkkkk.",
      ".kyyyyyyyyyyyk..", "..kyyyyyyyyyk...", "...kyyyyyyyk....", "...kyyyyyyyk....", "..kyyyykyyyyk...",
      "..kyyyk.kyyyk...", ".kyyk.....kyyk..", ".kkk.......kkk..", "................", "................"}},
    {125, // no lighting: a bulb that is out
     {"......kkkk......", "....kkssssk.....", "...kssssssk.....", "...kssssssk.....", "..kssssssssk....",
      "..kssssssssk....", "...kssssssk.....", "....ksssk.......", ".....kssk.......", ".....kkkk.......",
      ".....kssk.......", ".....kkkk.......", "......kk........", "................", "................"}},
    {126, // lighting from a set direction: a lit bulb with its arrow
     {"......kkkk......", "....kkyyyyk.....", "...kyywyyyk.....", "...kywyyyyk..k..", "..kyyyyyyyyk.kk.",
      "..kyyyyyyyykkkkk", "...kyyyyyyk..kk.", "....kyyyk.....k.", ".....kyyk.......", ".....kkkk.......",
      ".....kssk.......", ".....kkkk.......", "......kk........", "................", "................"}},
    {127, // light from the eye point: an eye with its rays
     {"..y....y....y...", "...y...y...y....", "....y..y..y.....", ".....kkkkkk.....", "...kkwwwwwwkk...",
      "..kwwwwkkwwwwk..", ".kwwwwkbbkwwwwk.", "kwwwwkbkkbkwwwwk", ".kwwwwkbbkwwwwk.", "..kwwwwkkwwwwk..",
      "...kkwwwwwwkk...", ".....kkkkkk.....", "................", "................", "................"}},
    {128, // light from the sun
     {".......o........", "..o....o....o...", "...o...o...o....", "....o.kkk.o.....", ".....koooyk.....",
      "....kooyyyyk....", "oooookoyyyykoooo", "....kooyyyyk....", ".....koooyk.....", "....o.kkk.o.....",
      "...o...o...o....", "..o....o....o...", ".......o........", "................", "................"}},
    {129, // online map: a globe
     {".....kkkkkk.....", "...kkbbbbbbkk...", "..kbbggbbbbbbk..", ".kbbgggggbbbbbk.", ".kbggggggbbggbk.",
      "kbbbgggggbbgggbk", "kbbbbggbbbggggbk", "kbbbbbbbbbgggbbk", "kbbbbbbbbbbggbbk", "kbbbbgggbbbbbbbk",
      ".kbbbggggbbbbbk.", ".kbbbbgggbbbbbk.", "..kbbbbggbbbbk..", "...kkbbbbbbkk...", ".....kkkkkk....."}},
    {130, // an online map of the cyberjapan kind: a globe with a red sun
     {".....kkkkkk.....", "...kkwwwwwwkk...", "..kwwwwwwwwwwk..", ".kwwwwwwwwwwwwk.", ".kwwwwrrrrwwwwk.",
      "kwwwwrrrrrrwwwwk", "kwwwrrrrrrrrwwwk", "kwwwrrrrrrrrwwwk", "kwwwrrrrrrrrwwwk", "kwwwwrrrrrrwwwwk",
      ".kwwwwrrrrwwwwk.", ".kwwwwwwwwwwwwk.", "..kwwwwwwwwwwk..", "...kkwwwwwwkk...", ".....kkkkkk....."}},
    {131, // an online map marked blue
     {".....kkkkkk.....", "...kkbbbbbbkk...", "..kbbbbbbbbbbk..", ".kbbkkkkkkkkbbk.", ".kbbbbbkbbbbbbk.",
      "kbbbbbkbbbbbbbbk", "kkkkkkkkkkkkkkkk", "kbbbbkbbbbbkbbbk", "kbbbbkbbbbbkbbbk", "kkkkkkkkkkkkkkkk",
      ".kbbbbbkbbbbbbk.", ".kbbkkkkkkkkbbk.", "..kbbbbbbbbbbk..", "...kkbbbbbbkk...", ".....kkkkkk....."}},
    {132, // an online map marked red
     {".....kkkkkk.....", "...kkrrrrrrkk...", "..krrrrrrrrrrk..", ".krrkkkkkkkkrrk.", ".krrrrrkrrrrrrk.",
      "krrrrrkrrrrrrrrk", "kkkkkkkkkkkkkkkk", "krrrrkrrrrrkrrrk", "krrrrkrrrrrkrrrk", "kkkkkkkkkkkkkkkk",
      ".krrrrrkrrrrrrk.", ".krrkkkkkkkkrrk.", "..krrrrrrrrrrk..", "...kkrrrrrrkk...", ".....kkkkkk....."}},
    {133, // an online map marked green
     {".....kkkkkk.....", "...kkggggggkk...", "..kggggggggggk..", ".kggkkkkkkkkggk.", ".kgggggkggggggk.",
      "kgggggkggggggggk", "kkkkkkkkkkkkkkkk", "kggggkgggggkgggk", "kggggkgggggkgggk", "kkkkkkkkkkkkkkkk",
      ".kgggggkggggggk.", ".kggkkkkkkkkggk.", "..kggggggggggk..", "...kkggggggkk...", ".....kkkkkk....."}},
    {134, // an online map marked yellow
     {".....kkkkkk.....", "...kkyyyyyykk...", "..kyyyyyyyyyyk..", ".kyykkkkkkkkyyk.", ".kyyyyykyyyyyyk.",
      "kyyyyykyyyyyyyyk", "kkkkkkkkkkkkkkkk", "kyyyykyyyyykyyyk", "kyyyykyyyyykyyyk", "kkkkkkkkkkkkkkkk",
      ".kyyyyykyyyyyyk.", ".kyykkkkkkkkyyk.", "..kyyyyyyyyyyk..", "...kkyyyyyykk...", ".....kkkkkk....."}},
    {136, // the look-at point: a cross on a dot
     {".......k........", ".......k........", ".......k........", ".......k........", ".....kkkkk......",
      "....krrrrrk.....", "kkkkkrrrrrkkkkk.", "....krrrrrk.....", ".....kkkkk......", ".......k........",
      ".......k........", ".......k........", ".......k........", "................", "................"}},
    {137, // refresh: two arrows round a circle
     {"................", ".....kkkkk..k...", "...kkgggggkkgk..", "..kggkkkkkggggk.", ".kgk......kgggk.",
      ".kgk.....kkkkk..", "kgk.............", "kgk..........kgk", ".............kgk", "..kkkkk.....kgk.",
      ".kgggk......kgk.", ".kggggkkkkkggk..", "..kgkkgggggkk...", "...k..kkkkk.....", "................"}},
};

// The palette of the letters, as red, green and blue.
inline constexpr struct
{
    char letter;
    unsigned char r, g, b;
} kPalette[] = {{'k', 40, 40, 48},    {'s', 150, 150, 158}, {'w', 250, 250, 250}, {'r', 210, 40, 40},
                {'o', 240, 140, 20},  {'y', 245, 205, 40},  {'g', 60, 170, 70},   {'d', 30, 110, 40},
                {'b', 40, 100, 210},  {'l', 150, 195, 240}, {'c', 40, 180, 200},  {'n', 150, 95, 45},
                {'p', 140, 70, 170},  {'t', 225, 190, 130}};
} // namespace orva_stock

// Writes the system's binary model format from blocks, parts and encoded pictures held in
// memory: the tests' fixtures and the procedural models of build-time tools come from here.
//
// The data is laid out as header, block offsets, the blocks (each followed by its group stream),
// the image table, the pictures and the part table, every table starting at a multiple of 4
// bytes; header bytes 2 to 7 are 0.
#pragma once

#include <orva/xbuffer.h>

#include <cstdint>
#include <vector>

namespace ORVA::model_writer
{
// A part entry: the texture's image index (0xFFFFFFFF for none), colours, shininess, the flags
// (bit 0 alpha test, 1 blending, 3 depth test, 0x1000 colour material) and their state codes.
struct part
{
    uint32_t image = 0xFFFFFFFFu;
    float color[4] = {1, 1, 1, 1};
    float diffuse[4] = {1, 1, 1, 1};
    float specular[4] = {0, 0, 0, 1};
    float emission[4] = {0, 0, 0, 1};
    float shininess = 0;
    uint32_t flags = 0;
    uint8_t blend_source = 0;
    uint8_t blend_destination = 0;
    uint8_t alpha_function = 0;
    uint8_t depth_function = 0;
    float alpha_reference = 0;
};

// An index group: mode code (0 points ... 9 polygon), part index and vertex indices.
struct group
{
    uint32_t mode;
    uint32_t part;
    std::vector<uint32_t> indices;
};

// A block: layout code (0 vf, 1 vcf, 2 vnf, 3 vncf, 4 vntf, 5 vnctf), its vertex count and the
// interleaved components, written as they are.
struct block
{
    uint32_t layout;
    uint32_t vertex_count;
    std::vector<float> vertices;
    std::vector<group> groups;
};

struct model
{
    std::vector<block> blocks;
    std::vector<xbuffer> images;
    std::vector<part> parts;
};

// The vertex size of a layout code in bytes; 0 for an unknown code.
uint32_t stride_of(uint32_t layout);

xbuffer write(const model &m);
} // namespace ORVA::model_writer

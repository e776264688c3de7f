// The flex grid: a spreadsheet-like table control for plug-ins and other clients.
//
// The table is a matrix of counted cell objects. Every slot that was never written shares one
// default cell; formats and ruled lines are shared through ordered pools, so equal values are one
// object. Sizes are points (1/72 inch) turned into pixels one row or column at a time as
// points x 4 / 3, truncated, whatever the screen's dpi. In virtual mode the control asks its own
// virtual hooks for texts, labels, alignments and back colours, and scrolls by whole rows.
#pragma once

#include <orva/ui/control_base.h>
#include <orva/ui/edit_ctrl.h>

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ORVA
{
using platform::ui::CFont;
// Headers and cells point back at the container, and the container points at the control, so both
// names have to be known before either class is defined.
class CORVAFlexGridCtrl;
class CORVAFlexGridContainer;

// A length in points.
struct scalar_point
{
    float value = 0.0f;
    scalar_point() = default;
    // Deliberately not explicit: a plain float converts by itself, which is how height() and
    // width() can return the header's float member as a scalar_point.
    constexpr scalar_point(float v) : value(v) {}
    // An exact float comparison without tolerance, so two lengths that reach the same pixel count
    // may still be unequal.
    bool operator==(const scalar_point &o) const noexcept { return value == o.value; }
    bool operator!=(const scalar_point &o) const noexcept { return value != o.value; }
};

// Points to pixels for one row or column: x 4 / 3, truncated toward zero.
constexpr int flex_pixels(float points) noexcept { return static_cast<int>(points * 4.0f / 3.0f); }
// Pixels to points.
constexpr float flex_points(int pixels) noexcept { return static_cast<float>(pixels) * 72.0f / 96.0f; }

// A face name and a packed style word: bits 0-11 size in tenths of a point, 12-16 weight in
// hundreds, 17 italic, 18-30 escapement in tenths of a degree, 31 underline.
struct shape_font_style
{
    // 16474 is 4 x 4096 + 90: the 4 in bits 12-16 gives weight 400, and the 90 in the low twelve
    // bits gives 9.0 points.
    static constexpr uint32_t kDefaultStyle = 16474; // 9 pt, weight 400

    // Has no initialiser, so each constructor must fill it. There is room for 31 characters and
    // the terminating zero, the same limit that Windows sets for a face name in LOGFONT.
    wchar_t face[32];
    // Unsigned, so that the underline flag in bit 31 is an ordinary bit and not a sign. A 12 point
    // face of weight 700 is 7 x 4096 + 120 = 28792; adding italic sets bit 17 on top of that.
    uint32_t style = kDefaultStyle;

    // The user-interface face with the default style.
    shape_font_style();
    shape_font_style(const wchar_t *face_name, uint32_t style_word);
    void set_face(const wchar_t *face_name);
    // Height from the context's vertical resolution (the screen's without a handle); false when
    // the font cannot be made.
    bool create_font(CFont &font, const CDC *dc) const;
    // Equal words and faces equal without regard to case.
    bool same_as(const shape_font_style &o) const;
};

// Alignment bits: 1 left, 2 centre, 4 right; 8 top, 16 middle, 32 bottom; 64 end ellipsis.
using ORVAFlexGridAlign = int32_t;
// Ruled-line bits: 1 top, 2 left, 4 bottom, 8 right.
using ORVAFlexGridRuledLine = int32_t;

struct ORVAFlexGridPos
{
    // Row comes before column here and in the range's constructors. Brace initialisation such as
    // {row, col} depends on this member order.
    int32_t row = 0;
    int32_t col = 0;
    bool operator==(const ORVAFlexGridPos &o) const noexcept { return row == o.row && col == o.col; }
    bool operator!=(const ORVAFlexGridPos &o) const noexcept { return !(*this == o); }
};

// Two corner cells, inclusive, not necessarily normalised.
struct ORVAFlexGridRange
{
    int32_t row1 = 0;
    int32_t col1 = 0;
    int32_t row2 = 0;
    int32_t col2 = 0;

    // The default is the single cell 0,0 and not an empty range: cells() returns 1 for it. The
    // type has no value of its own for "no cells".
    ORVAFlexGridRange() = default;
    ORVAFlexGridRange(int32_t row, int32_t col) : row1(row), col1(col), row2(row), col2(col) {}
    // Keeps the corners in the order given. A range built as 5,5,2,2 fails contains() for cell
    // 3,3, because 5 <= 3 is false, until normalize() has put the smaller indexes first.
    ORVAFlexGridRange(int32_t r1, int32_t c1, int32_t r2, int32_t c2) : row1(r1), col1(c1), row2(r2), col2(c2) {}
    // Explicit, so that a position does not silently turn into a one-cell range where a function
    // takes a range.
    explicit ORVAFlexGridRange(const ORVAFlexGridPos &p) : ORVAFlexGridRange(p.row, p.col) {}
    ORVAFlexGridRange(const ORVAFlexGridPos &a, const ORVAFlexGridPos &b) : ORVAFlexGridRange(a.row, a.col, b.row, b.col)
    {
    }

    // No normalisation: a reversed range contains nothing.
    bool contains(const ORVAFlexGridPos &p) const noexcept { return contains_row(p.row) && contains_col(p.col); }
    bool contains(const ORVAFlexGridRange &r) const noexcept
    {
        // Testing two opposite corners is enough, because a rectangle that holds both also holds
        // what lies between them. The argument may therefore be reversed; this range may not.
        return contains(ORVAFlexGridPos{r.row1, r.col1}) && contains(ORVAFlexGridPos{r.row2, r.col2});
    }
    bool contains_row(int32_t row) const noexcept { return row1 <= row && row <= row2; }
    bool contains_col(int32_t col) const noexcept { return col1 <= col && col <= col2; }
    void normalize() noexcept;
    // Works on a copy, so a caller can test against an ordered range while the stored one keeps
    // the direction in which it was drawn up.
    ORVAFlexGridRange normalized() const noexcept
    {
        ORVAFlexGridRange r = *this;
        r.normalize();
        return r;
    }
    // Independent of orientation.
    int64_t cells() const noexcept { return int64_t(width() + 1) * (height() + 1); }
    // Differences, one less than the counts.
    int32_t width() const noexcept { return col1 > col2 ? col1 - col2 : col2 - col1; }
    // Rows 2 to 5 give 3, though four rows are covered. Loops and counts need one more, as cells()
    // adds: columns 1 to 3 with rows 2 to 5 are (2 + 1) x (3 + 1) = 12 cells.
    int32_t height() const noexcept { return row1 > row2 ? row1 - row2 : row2 - row1; }
    ORVAFlexGridRange operator&(const ORVAFlexGridRange &o) const noexcept;
    // Compares the corners as stored, so a range and its reversed form are unequal although they
    // cover the same cells. Normalise both sides when only the covered cells matter.
    bool operator==(const ORVAFlexGridRange &o) const noexcept
    {
        return row1 == o.row1 && col1 == o.col1 && row2 == o.row2 && col2 == o.col2;
    }
    bool operator!=(const ORVAFlexGridRange &o) const noexcept { return !(*this == o); }
};

struct ORVAFlexGridSelection
{
    ORVAFlexGridPos pos;
    ORVAFlexGridRange range;
    // Both parts count: moving pos inside an unchanged range already makes a different selection.
    bool operator==(const ORVAFlexGridSelection &o) const noexcept { return pos == o.pos && range == o.range; }
    bool operator!=(const ORVAFlexGridSelection &o) const noexcept { return !(*this == o); }
};

struct ORVAFlexGridConfig
{
    // A configuration starts with everything switched off and with label sizes of zero, so a
    // client has to set the sizes along with show_header.
    bool show_header = false;
    bool grid_lines = false;
    float header_width = 0.0f;
    float header_height = 0.0f;
    bool virtual_mode = false;
    int32_t header_style = 0;
    int32_t selection_mode = 0;
    int32_t cursor_style = 0;
};

// Kinds: 0 corner, 1 row label, 2 column label, 3 cell, 4 label edge, 5 fill handle.
struct ORVAFlexGridHittestInfo
{
    // The valid kinds start at 0, so -1 in the three fields marks a record that no hit has filled
    // in yet.
    int32_t kind = -1;
    int32_t row = -1;
    int32_t col = -1;
};

struct ORVAFlexGridDrawContext
{
    // Held by reference: the context can only be built around an existing memory context, must not
    // outlive it, and cannot be reassigned to another one.
    CORVAMemDC &dc;
    ORVAFlexGridRange range;
};

// The notification record of -20000 and -20001.
struct ORVAFlexGridNotify
{
    // Must stay the first member. WM_NOTIFY hands the receiver a pointer to an NMHDR, which it
    // casts to this record after looking at the code.
    NMHDR hdr;
    ORVAFlexGridSelection old_selection;
    ORVAFlexGridSelection new_selection;
};
inline constexpr int FGN_SELCHANGING = -20000;
inline constexpr int FGN_SELCHANGED = -20001;

// ---- counted table objects ----

class CORVAFlexGridObj : public reference_counter_impl<CORVAFlexGridObj>
{
public:
    CORVAFlexGridObj() = default;
    explicit CORVAFlexGridObj(CORVAFlexGridContainer *container) : m_container(container) {}
    // The copy belongs to the same container as the source. The defaulted copy constructors of
    // formats and ruled lines go through here and so keep that link.
    CORVAFlexGridObj(const CORVAFlexGridObj &o) : reference_counter_impl(o), m_container(o.m_container) {}
    // Virtual because the counting base is instantiated for this class and not for the derived
    // ones. Without it, deleting a cell through this type would not run the destructors of its
    // string and counted pointers.
    virtual ~CORVAFlexGridObj() = default;

    int32_t ref_count() const noexcept { return get_ref_count(); }
    CORVAFlexGridContainer *container() const noexcept { return m_container; }
    // Changes the back pointer and nothing else: no repaint follows, and the object is not put
    // into the new container's matrix or pools.
    void set_container(CORVAFlexGridContainer *c) noexcept { m_container = c; }
    // Asks the control to repaint.
    void refresh() const;

protected:
    // A plain, uncounted pointer: it does not keep the container alive. It is null for objects
    // built without one, such as a default-constructed row or column header.
    CORVAFlexGridContainer *m_container = nullptr;
};

class CCORVAFlexGridHeaderBase : public CORVAFlexGridObj
{
public:
    CCORVAFlexGridHeaderBase(CORVAFlexGridContainer *container, float size)
        : CORVAFlexGridObj(container), m_size(size)
    {
    }
    float size() const noexcept { return m_size; }
    // Nothing when equal; otherwise store and repaint.
    void set_size(float size);
    float position() const noexcept { return m_position; }
    // Unlike set_size(), this stores without comparing and without a repaint.
    void set_position(float p) noexcept { m_position = p; }
    // Truncation happens per header, so pixel sizes have to be summed header by header. One row of
    // 13 points is 17 pixels (17.33 cut off) and three such rows are 51, whereas converting 39
    // points at once would give 52.
    int pixels() const noexcept { return flex_pixels(m_size); }

protected:
    float m_size;
    float m_position = 0.0f;
};

class CORVAFlexGridRowHeader : public CCORVAFlexGridHeaderBase
{
public:
    // 13.5 points come to exactly 18 pixels, the same height the container assumes for a row whose
    // header is absent. Change both together, or rows with and without a header object would
    // differ.
    explicit CORVAFlexGridRowHeader(CORVAFlexGridContainer *container = nullptr, float size = 13.5f)
        : CCORVAFlexGridHeaderBase(container, size)
    {
    }
    scalar_point height() const noexcept { return m_size; }
    // Goes through set_size(), so setting the height a row already has causes no repaint. A header
    // object may be shared by many rows, and then the new height applies to them together.
    void set_height(scalar_point h) { set_size(h.value); }
};

class CORVAFlexGridColHeader : public CCORVAFlexGridHeaderBase
{
public:
    // 54 points come to exactly 72 pixels, which is also the container's width for a column
    // without a header.
    explicit CORVAFlexGridColHeader(CORVAFlexGridContainer *container = nullptr, float size = 54.0f)
        : CCORVAFlexGridHeaderBase(container, size)
    {
    }
    scalar_point width() const noexcept { return m_size; }
    void set_width(scalar_point w) { set_size(w.value); }
};

class CORVAFlexGridCellUnion : public CORVAFlexGridObj
{
public:
    // Uses the base's default constructor, so container() is null until set_container() is called.
    // In the initialiser the outer name is the member and the inner one the parameter.
    explicit CORVAFlexGridCellUnion(const ORVAFlexGridRange &range) : range(range) {}
    ORVAFlexGridRange range;
};

// Serves as a key in the container's format pool. Once it is in that ordered set its fields must
// not be changed in place: the set would lose its order, and the other cells sharing the object
// would change too. Copy it, alter the copy and look that up in the pool.
class CORVAFlexGridCellFormat : public CORVAFlexGridObj
{
public:
    // Alignment 0, black text on white (the container sets its own at once).
    CORVAFlexGridCellFormat();
    CORVAFlexGridCellFormat(const CORVAFlexGridCellFormat &o) = default;
    // This order also decides equality in the pool: two formats of which neither is less than the
    // other count as one. A new field therefore has to take part in the comparison, or formats
    // differing only in it would be merged.
    bool operator<(const CORVAFlexGridCellFormat &o) const;

    shape_font_style font;
    ORVAFlexGridAlign align = 0;
    color_3<unsigned char> fore_color{0, 0, 0};
    color_3<unsigned char> back_color{255, 255, 255};
};

class CORVAFlexGridCellRuledLine : public CORVAFlexGridObj
{
public:
    CORVAFlexGridCellRuledLine() = default;
    CORVAFlexGridCellRuledLine(const CORVAFlexGridCellRuledLine &o) = default;
    // Equal bit sets are neither less nor greater, so the pool keeps one object per combination of
    // sides.
    bool operator<(const CORVAFlexGridCellRuledLine &o) const noexcept { return lines < o.lines; }
    // The sides are added up: a full box is 1 + 2 + 4 + 8 = 15, and 0 means no ruled line.
    ORVAFlexGridRuledLine lines = 0;
};

using flex_cell_ptr = intrusive_ptr<class CORVAFlexGridCell>;
using flex_row_header_ptr = intrusive_ptr<CORVAFlexGridRowHeader>;
using flex_col_header_ptr = intrusive_ptr<CORVAFlexGridColHeader>;

// The generic matrix: a supplied one may implement only the abstract operations.
template <class E, class R, class C> class matrix_container0
{
public:
    // Needed because the container holds a supplied matrix through this base type and deletes it
    // through the same type.
    virtual ~matrix_container0() = default;
    virtual int32_t row_size() const = 0;
    virtual int32_t col_size() const = 0;
    // This and the other operations with an empty body are optional for a supplied matrix. A call
    // to one it does not override passes without effect and without a sign, so a caller that
    // depends on the new shape has to read row_size() and col_size() again.
    virtual void clear() {}
    // A matrix that does not override this reports every slot as not valid, even those inside its
    // own size.
    virtual bool is_valid(int32_t, int32_t) const { return false; }
    virtual void resize(int32_t, int32_t, const E &, const R &, const C &) {}
    virtual void erase_row(int32_t) {}
    virtual void push_back_row(const E &) {}
    virtual void erase_col(int32_t) {}
    virtual void push_back_col(const E &) {}
    virtual void insert_col(int32_t, const E &) {}
    // Returns the slot and not a copy of the pointer, so the caller can put another cell object in
    // its place.
    virtual E &at(int32_t row, int32_t col) = 0;
    virtual const E &at(int32_t row, int32_t col) const = 0;
    // The slot, created holding the default when absent.
    virtual R &row_header(int32_t row, const R &def) = 0;
    // The header, empty when absent.
    virtual R row_header(int32_t row) const = 0;
    // Both header look-ups share their name with a read-only form that has no default argument.
    // This one may change the matrix; the const one does not.
    virtual C &col_header(int32_t col, const C &def) = 0;
    virtual C col_header(int32_t col) const = 0;
};

// The dense matrix: rows as vectors of element slots, headers as vectors beside them (an empty
// pointer stands for an absent entry).
template <class E, class R, class C> class matrix_container_1 : public matrix_container0<E, R, C>
{
public:
    int32_t row_size() const override { return m_rows; }
    int32_t col_size() const override { return m_cols; }
    void clear() override
    {
        m_cells.clear();
        m_row_headers.clear();
        m_col_headers.clear();
        m_rows = m_cols = 0;
    }
    bool is_valid(int32_t row, int32_t col) const override
    {
        // The row is tested first, since the last test indexes m_cells with it. The column is
        // measured against that row's own vector and not against m_cols.
        return row >= 0 && row < m_rows && col >= 0 && col < static_cast<int32_t>(m_cells[row].size());
    }
    void resize(int32_t rows, int32_t cols, const E &cell, const R &rh, const C &ch) override
    {
        // The old content is dropped, not carried over. The three arguments must not refer to
        // slots of this matrix, because they are read only after this call has emptied it.
        clear();
        // Copies the pointer, not the cell: a table of 100 x 20 holds 2000 references to one
        // object. Writing to a single slot therefore means giving it a cell of its own first.
        // Neither size may be negative, since the cast would turn it into an enormous count.
        m_cells.assign(static_cast<size_t>(rows), std::vector<E>(static_cast<size_t>(cols), cell));
        // The same sharing applies to headers: a size set on the object of one row shows in each
        // row that still refers to it.
        m_row_headers.assign(static_cast<size_t>(rows), rh);
        m_col_headers.assign(static_cast<size_t>(cols), ch);
        // The counts are set last. If one of the allocations above throws, the matrix still
        // reports 0 x 0, and is_valid() refuses every slot.
        m_rows = rows;
        m_cols = cols;
    }
    void erase_row(int32_t row) override
    {
        // An index outside the table is ignored without a sign, so the caller has to compare
        // row_size() if it needs to know.
        if (row < 0 || row >= m_rows)
            return;
        m_cells.erase(m_cells.begin() + row);
        // Cells and headers are removed together, so that one index keeps meaning the same row in
        // both vectors. No length test is needed, because resize() and push_back_row() add a
        // header slot for every row.
        m_row_headers.erase(m_row_headers.begin() + row);
        --m_rows;
    }
    void push_back_row(const E &cell) override
    {
        // Builds the new row in place as m_cols references to the given cell.
        m_cells.emplace_back(static_cast<size_t>(m_cols), cell);
        // An empty pointer, which the const row_header() reports as absent. The other form fills
        // it with the caller's default on first use.
        m_row_headers.emplace_back();
        ++m_rows;
    }
    void erase_col(int32_t col) override
    {
        if (col < 0 || col >= m_cols)
            return;
        for (auto &row : m_cells)
            if (col < static_cast<int32_t>(row.size()))
                row.erase(row.begin() + col);
        // The header vector may be shorter than the column count, because push_back_col() adds no
        // header. Erasing without this test could run past its end.
        if (col < static_cast<int32_t>(m_col_headers.size()))
            m_col_headers.erase(m_col_headers.begin() + col);
        --m_cols;
    }
    void push_back_col(const E &cell) override
    {
        // Only the cells grow here. After a table of three columns gets a fourth, there are still
        // three header slots, and the const col_header(3) returns an empty pointer until the other
        // form creates the entry.
        for (auto &row : m_cells)
            row.push_back(cell);
        ++m_cols;
    }
    void insert_col(int32_t col, const E &cell) override
    {
        // An index equal to the column count is allowed and appends; anything beyond it is
        // ignored.
        if (col < 0 || col > m_cols)
            return;
        // The clamp keeps the insertion point inside a row that is shorter than the column count.
        for (auto &row : m_cells)
            row.insert(row.begin() + std::min<size_t>(static_cast<size_t>(col), row.size()), cell);
        // Pads with empty headers up to the old column count, so that both the read and the
        // insertion at col below stay within the vector.
        if (m_col_headers.size() < static_cast<size_t>(m_cols))
            m_col_headers.resize(static_cast<size_t>(m_cols));
        // The new column shares the header that stood at its index.
        const C shared = col < m_cols ? m_col_headers[static_cast<size_t>(col)] : C();
        // Inserting at 1 into headers A, B, C gives A, B, B, C, where both Bs are one object:
        // set_size() on either changes both columns until one slot gets its own header. An
        // insertion at the end gets an empty header.
        m_col_headers.insert(m_col_headers.begin() + col, shared);
        ++m_cols;
    }
    // Indexes without a bounds check. Test the position with is_valid() first.
    E &at(int32_t row, int32_t col) override { return m_cells[row][col]; }
    const E &at(int32_t row, int32_t col) const override { return m_cells[row][col]; }
    R &row_header(int32_t row, const R &def) override { return slot(m_row_headers, row, def); }
    R row_header(int32_t row) const override { return get(m_row_headers, row); }
    C &col_header(int32_t col, const C &def) override { return slot(m_col_headers, col, def); }
    C col_header(int32_t col) const override { return get(m_col_headers, col); }

private:
    // The index must not be negative; get() tests for that, this does not. The returned reference
    // is good only until the vector next grows or is cleared, so a caller should not hold one
    // across another header look-up.
    template <class H> static H &slot(std::vector<H> &v, int32_t i, const H &def)
    {
        if (static_cast<size_t>(i) >= v.size())
            v.resize(static_cast<size_t>(i) + 1);
        // Covers both a slot just added and one that was empty before. The default goes in as a
        // shared pointer, so slots filled from the same default refer to one header.
        if (!v[static_cast<size_t>(i)])
            v[static_cast<size_t>(i)] = def;
        return v[static_cast<size_t>(i)];
    }
    template <class H> static H get(const std::vector<H> &v, int32_t i)
    {
        // Returns a counted copy and never grows the vector, which makes it fit for const callers.
        // An index on either side of the range gives an empty pointer.
        return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : H();
    }

    std::vector<std::vector<E>> m_cells;
    std::vector<R> m_row_headers;
    std::vector<C> m_col_headers;
    // Stored apart from the vectors, since a matrix with no rows can still have columns and the
    // header vectors need not match the table's size.
    int32_t m_rows = 0;
    int32_t m_cols = 0;
};

using flex_matrix = matrix_container0<flex_cell_ptr, flex_row_header_ptr, flex_col_header_ptr>;
using flex_matrix_dense = matrix_container_1<flex_cell_ptr, flex_row_header_ptr, flex_col_header_ptr>;

class CORVAFlexGridCell : public CORVAFlexGridObj
{
public:
    using draw_func_t = void (CORVAFlexGridCell::*)(ORVAFlexGridDrawContext &, const CPoint &, const ORVAFlexGridPos &);

    // Explicit, so that a container pointer is not taken for a cell by accident.
    explicit CORVAFlexGridCell(CORVAFlexGridContainer *container);
    ~CORVAFlexGridCell() override;

    // False when equal; otherwise store, repaint, true.
    virtual bool set_string(const std::wstring &text);
    // Returns a reference, so an override has to return a string that still exists after the call,
    // such as a member.
    virtual const std::wstring &get_string() const { return m_string; }

    // Returns the pointer itself, so that a cell can be switched to another pooled format. Replace
    // the pointer and leave the object behind it alone, as other cells may share it.
    intrusive_ptr<CORVAFlexGridCellFormat> &format() noexcept { return m_format; }
    intrusive_ptr<CORVAFlexGridCellRuledLine> &lines() noexcept { return m_lines; }
    // Returned by value: the caller's copy keeps the block's record alive even if the cell leaves
    // the block in the meantime.
    intrusive_ptr<CORVAFlexGridCellUnion> union_info() const { return m_union; }
    bool is_unioned() const noexcept { return static_cast<bool>(m_union); }
    int32_t image() const noexcept { return m_image; }
    bool set_image(int32_t index);
    void union_cell(const ORVAFlexGridRange &range);
    // Detaches this one cell. Other cells of the block keep their pointers, so a block has to be
    // dissolved for its whole range at once.
    void release_union_cell() { m_union = nullptr; }
    // The window point of the block's top-left corner, given this cell's point.
    CPoint union_top_left_pos(const ORVAFlexGridPos &pos, const CPoint &point) const;
    // The pixel size from pos (the block's top-left without one) to the block's bottom-right.
    CSize union_bottom_right_size(const ORVAFlexGridPos *pos = nullptr) const;

    // A cell does not store its own row and column, and one object can stand in many slots, so the
    // painter passes the position in. This method and the next three match draw_func_t, which lets
    // a single walk over the table run whichever of them it is given.
    void draw(ORVAFlexGridDrawContext &ctx, const CPoint &point, const ORVAFlexGridPos &pos);
    void draw_lines(ORVAFlexGridDrawContext &ctx, const CPoint &point, const ORVAFlexGridPos &pos);
    void draw_v(ORVAFlexGridDrawContext &ctx, const CPoint &point, const ORVAFlexGridPos &pos);
    void draw_v_focus(ORVAFlexGridDrawContext &ctx, const CPoint &point, const ORVAFlexGridPos &pos);
    // This overload takes a finished rectangle. The one above starts from a point and a position
    // and has the signature the drawing passes need.
    void draw_lines(ORVAFlexGridDrawContext &ctx, const CRect &rect) const;
    void draw_data(ORVAFlexGridDrawContext &ctx, const CRect &rect) const;
    void draw_data_v(ORVAFlexGridDrawContext &ctx, const CRect &rect, const ORVAFlexGridPos &pos);

private:
    // The painting rectangle and the owner (the block's anchor); false when another cell of the
    // block paints it in this region.
    bool block_of(const ORVAFlexGridDrawContext &ctx, const CPoint &point, const ORVAFlexGridPos &pos,
                  CRect &rect, CORVAFlexGridCell *&owner, ORVAFlexGridPos &owner_pos);
    void fill_back(ORVAFlexGridDrawContext &ctx, const CRect &rect, COLORREF colour) const;
    // The text in this cell's font and colour.
    void draw_text(ORVAFlexGridDrawContext &ctx, const CRect &rect, const std::wstring &text,
                   ORVAFlexGridAlign align) const;

    intrusive_ptr<CORVAFlexGridCellUnion> m_union;
    intrusive_ptr<CORVAFlexGridCellFormat> m_format;
    intrusive_ptr<CORVAFlexGridCellRuledLine> m_lines;
    std::wstring m_string;
    // Starts at -1, which cannot be an index into the image list.
    int32_t m_image = -1;
};

// Text placement of a cell or label: the text rectangle, alignment and ellipsis rules.
void flex_draw_text(CDC &dc, const std::wstring &text, const CRect &text_rect, ORVAFlexGridAlign align);

// The table: configuration, matrix, defaults and pools.
class CORVAFlexGridContainer
{
public:
    // Compares the formats and not the pointers. With the default order on pointers, the pool
    // would never find an equal format held by a different object. Neither pointer may be empty,
    // since both are dereferenced.
    struct format_less
    {
        bool operator()(const intrusive_ptr<CORVAFlexGridCellFormat> &a,
                        const intrusive_ptr<CORVAFlexGridCellFormat> &b) const
        {
            return *a < *b;
        }
    };
    // Orders ruled lines by value as well, with the same need for two filled pointers.
    struct lines_less
    {
        bool operator()(const intrusive_ptr<CORVAFlexGridCellRuledLine> &a,
                        const intrusive_ptr<CORVAFlexGridCellRuledLine> &b) const
        {
            return *a < *b;
        }
    };

    // A supplied matrix is handed over: the last container sharing it deletes it.
    explicit CORVAFlexGridContainer(CORVAFlexGridCtrl *ctrl = nullptr, flex_matrix *matrix = nullptr);
    CORVAFlexGridContainer(const CORVAFlexGridContainer &o);
    CORVAFlexGridContainer &operator=(const CORVAFlexGridContainer &o);
    ~CORVAFlexGridContainer();

    // Gives write access to the live settings. Assigning a field here does nothing beyond that: no
    // layout is computed and no repaint is asked for.
    ORVAFlexGridConfig &config() noexcept { return m_config; }
    const ORVAFlexGridConfig &config() const noexcept { return m_config; }
    CORVAFlexGridCtrl *ctrl() const noexcept { return m_ctrl; }
    // A borrowed pointer: the matrix stays owned by the container and by any other container that
    // shares it, so the caller must not delete it.
    flex_matrix *cells() const noexcept { return m_cells.get(); }
    // This object stands in every slot not yet written, so a change made to it shows in all of
    // them.
    const flex_cell_ptr &default_cell() const noexcept { return m_default_cell; }
    intrusive_ptr<CORVAFlexGridCellFormat> default_format() const { return m_default_format; }
    intrusive_ptr<CORVAFlexGridCellRuledLine> default_lines() const { return m_default_lines; }
    size_t format_pool_size() const noexcept { return m_format_pool.size(); }
    size_t lines_pool_size() const noexcept { return m_lines_pool.size(); }
    platform::ui::CImageList *image_list() const noexcept { return m_image_list; }
    // Keeps the bare pointer and asks for no repaint. The list has to live as long as the
    // container may use it, or be replaced here first.
    void set_image_list(platform::ui::CImageList *list) noexcept { m_image_list = list; }

    flex_cell_ptr &renew_cell(int32_t row, int32_t col);
    flex_cell_ptr &renew_cell(const ORVAFlexGridPos &p) { return renew_cell(p.row, p.col); }
    // The cell at a slot, the default cell for a supplied matrix's empty slot or one outside.
    CORVAFlexGridCell *cell_at(int32_t row, int32_t col) const;
    // Header sizes in pixels; 18 and 72 for headers a supplied matrix lacks.
    int row_pixels(int32_t row) const;
    int col_pixels(int32_t col) const;
    void refresh() const;
    void clear();
    void resize(int32_t rows, int32_t cols);
    bool union_cells(const ORVAFlexGridRange &range);
    bool release_union_cells(const ORVAFlexGridRange &range);
    bool set_back_color(const ORVAFlexGridPos &p, const color_3<unsigned char> &c);
    bool set_fore_color(const ORVAFlexGridPos &p, const color_3<unsigned char> &c);
    bool set_align(const ORVAFlexGridPos &p, ORVAFlexGridAlign align);
    bool set_font(const ORVAFlexGridPos &p, const shape_font_style &font);
    bool set_string(const ORVAFlexGridPos &p, const std::wstring &text);
    bool set_image(const ORVAFlexGridPos &p, int32_t index);
    bool set_lines(const ORVAFlexGridPos &p, ORVAFlexGridRuledLine lines);
    void clamp(ORVAFlexGridPos &p) const;

private:
    template <class Change> bool change_format(const ORVAFlexGridPos &p, Change change);

    ORVAFlexGridConfig m_config;
    // A plain back pointer, null for a container made without a control.
    CORVAFlexGridCtrl *m_ctrl = nullptr;
    // Shared ownership: copying this pointer into a second container makes both work on one and
    // the same table, where a write through one is seen by the other.
    std::shared_ptr<flex_matrix> m_cells;
    flex_cell_ptr m_default_cell;
    intrusive_ptr<CORVAFlexGridCellFormat> m_default_format;
    intrusive_ptr<CORVAFlexGridCellRuledLine> m_default_lines;
    // The set holds a counted reference of its own, so a format stays alive and findable when no
    // cell uses it any more. The pool does not shrink by itself.
    std::set<intrusive_ptr<CORVAFlexGridCellFormat>, format_less> m_format_pool;
    std::set<intrusive_ptr<CORVAFlexGridCellRuledLine>, lines_less> m_lines_pool;
    platform::ui::CImageList *m_image_list = nullptr;
};

// The control.
class CORVAFlexGridCtrl : public CORVAControlBase
{
public:
    static constexpr unsigned kEditId = 1000;

    CORVAFlexGridCtrl(CORVAMemDC *dc = nullptr, flex_matrix *matrix = nullptr, CORVAMemDC *overlay_dc = nullptr);
    ~CORVAFlexGridCtrl() override;
    // Copying is ruled out: the container and the editor have a single owner, and the container
    // points back at one particular control.
    CORVAFlexGridCtrl(const CORVAFlexGridCtrl &) = delete;
    CORVAFlexGridCtrl &operator=(const CORVAFlexGridCtrl &) = delete;

    const wchar_t *class_name() const override { return L"ORVAFlexGridCtrl"; }
    void init_control() override;
    // A full redraw, once the table is initialised; with update_now the window paints at once,
    // else with the next paint, so that several requests of one move draw once.
    void request_redraw(bool update_now = true);

    // ---- shape, sizes, configuration ----
    const ORVAFlexGridConfig &get_config() const { return m_container->config(); }
    void set_config(const ORVAFlexGridConfig &config);
    void resize(int32_t rows, int32_t cols);
    // Asks the matrix on each call instead of caching, so a supplied matrix that changes its size
    // is followed at once.
    int32_t row_size() const { return m_container->cells()->row_size(); }
    int32_t col_size() const { return m_container->cells()->col_size(); }
    bool set_fixed_row(int32_t n);
    bool set_fixed_col(int32_t n);
    int32_t get_fixed_row() const noexcept { return m_fixed_row; }
    int32_t get_fixed_col() const noexcept { return m_fixed_col; }
    void set_height(int32_t row, scalar_point height);
    void set_width(int32_t col, scalar_point width);
    void set_header_font(const shape_font_style &font);
    // Only hands the pointer on. Call request_redraw() afterwards to make the change visible.
    void set_image_list(platform::ui::CImageList *list) { m_container->set_image_list(list); }
    bool check_position(const ORVAFlexGridPos &p) const;
    bool check_range(const ORVAFlexGridRange &r) const;
    CORVAFlexGridContainer &container() noexcept { return *m_container; }
    const CORVAFlexGridContainer &container() const noexcept { return *m_container; }
    // For changing single settings in place. set_config() is the route that passes a whole
    // configuration through the control.
    ORVAFlexGridConfig &config() noexcept { return m_container->config(); }
    flex_matrix *cells() const noexcept { return m_container->cells(); }

    // ---- content ----
    bool set_back_color(const ORVAFlexGridRange &r, const color_3<unsigned char> &c);
    bool set_fore_color(const ORVAFlexGridRange &r, const color_3<unsigned char> &c);
    bool set_align(const ORVAFlexGridRange &r, int align);
    bool set_font(const ORVAFlexGridRange &r, const shape_font_style &font);
    bool set_lines(const ORVAFlexGridRange &r, int lines);
    bool set_string(const ORVAFlexGridRange &r, const std::wstring &text);
    bool set_image(const ORVAFlexGridRange &r, int index);
    bool union_cells(const ORVAFlexGridRange &r);
    bool release_union_cells(const ORVAFlexGridRange &r);

    // ---- layout, scrolling, hits ----
    void scroll_row(int32_t row);
    void scroll_col(int32_t col);
    void ensurevisible(const ORVAFlexGridPos &pos);
    bool hittest(const CPoint &point, ORVAFlexGridHittestInfo &info) const;
    // The resizing band of a label's right edge: edge - 4 to edge + 2.
    static bool on_col_edge(int x, int edge) noexcept;
    bool get_cell_bound(int32_t row, int32_t col, CRect &rect) const;
    void calc_layout() const;
    void calc_fixed_size() const;
    void calc_scroll_range() const;
    bool on_hscroll(unsigned code, unsigned position) override;
    bool on_vscroll(unsigned code, unsigned position) override;
    bool on_mouse_wheel(unsigned flags, short delta, CPoint point) override;
    int32_t top_row() const noexcept { return m_top_row; }
    int32_t left_col() const noexcept { return m_left_col; }
    int32_t visible_rows() const noexcept { return m_visible_rows; }
    int32_t visible_cols() const noexcept { return m_visible_cols; }
    int fixed_width() const noexcept { return m_fixed_width; }
    int fixed_height() const noexcept { return m_fixed_height; }
    int header_pixel_width() const;
    int header_pixel_height() const;
    int hittest_row(int y) const;
    int hittest_col(int x) const;

    // ---- selection ----
    ORVAFlexGridSelection &selection() { return m_selections.front(); }
    // Requires at least one entry, as front() on an empty vector is undefined. Whatever clears,
    // pops or restores the list has to leave one behind.
    const ORVAFlexGridSelection &selection() const { return m_selections.front(); }
    const std::vector<ORVAFlexGridSelection> &selection_list() const { return m_selections; }
    size_t current_range_index() const noexcept { return m_current_range_index; }
    void set_selection(const ORVAFlexGridPos &pos);
    void clear_selection_list();
    void append_selection_list(const ORVAFlexGridRange &range);
    void pop_back_selection_list();
    void restore_last_selection_list();
    bool is_selection(const ORVAFlexGridPos &pos) const;
    bool use_selection_color(const ORVAFlexGridPos &pos) const;
    bool is_selection_row(int32_t row) const;
    bool is_selection_col(int32_t col) const;
    void refresh_focus();
    ORVAFlexGridRange update_range(const ORVAFlexGridRange &range) const;
    void move_current(int32_t rows, int32_t cols, bool page, bool tab_enter);

    bool on_keydown(WPARAM key, LPARAM flags) override;
    bool on_lbutton_down(unsigned flags, const CPoint &point) override;
    bool on_lbutton_up(unsigned flags, const CPoint &point) override;
    bool on_lbutton_dblclk(unsigned flags, const CPoint &point) override;
    bool on_mouse_move(unsigned flags, const CPoint &point) override;
    // The overrides in this group must keep the base's exact signatures; the keyword turns a
    // mismatch into an error instead of a handler that is silently not called.
    bool on_setcursor(CWnd *window, unsigned hit_test, unsigned message) override;
    bool on_timer(UINT_PTR id) override;
    bool on_set_focus(CWnd *old_focus) override;
    bool on_kill_focus(CWnd *new_focus) override;
    bool PreTranslateMessage(MSG *message) override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
    int32_t track_mode() const noexcept { return m_track_mode; }

    // ---- painting ----
    void draw_control(CORVAMemDC &dc) const override;
    void draw_focus(CORVAMemDC &dc) const;
    void draw_effect(CORVAMemDC &dc) const;
    void adjust_cell_widths(int32_t col);
    // "A".."Z", then two letters.
    static std::wstring column_label(int32_t col);

    // ---- editing ----
    bool is_editing() const noexcept { return m_edit != nullptr; }
    // Null while no edit is running. The control owns the editor, so do not keep this pointer once
    // the edit has ended.
    CORVAEditCtrl *editor() const noexcept { return m_edit.get(); }
    bool start_edit(int32_t row, int32_t col, bool edit_mode, const CPoint *click, bool typed);
    bool end_edit(bool cancel, bool from_kill_focus = false);
    void delete_cell(int32_t row, int32_t col);
    void drag_copy(const ORVAFlexGridPos &source, const ORVAFlexGridRange &target);
    bool edit_mode() const noexcept { return m_edit_mode; }

    // ---- client hooks ----
    virtual bool get_label_string(int32_t row, int32_t col, std::wstring &text);
    // The hooks from here on are virtual but not pure: a client overrides just those it needs and
    // inherits the rest.
    virtual ORVAFlexGridAlign get_label_align(int32_t row, int32_t col);
    virtual bool get_disp_string(int32_t row, int32_t col, std::wstring &text);
    virtual bool get_is_empty(int32_t row, int32_t col);
    virtual ORVAFlexGridAlign get_data_align(int32_t row, int32_t col);
    virtual bool can_edit(int32_t row, int32_t col);
    virtual bool on_start_edit(int32_t row, int32_t col);
    virtual void on_before_edit(int32_t row, int32_t col, CORVAEditCtrl *editor);
    // Both value and client_value come by reference, so an override can rewrite the text and
    // attach a number of its own. on_apply_edit() and on_end_edit() have a client_value parameter
    // to receive such a number.
    virtual bool on_validate_edit(int32_t row, int32_t col, std::wstring &value, int64_t &client_value);
    virtual void on_apply_edit(int32_t row, int32_t col, const std::wstring &value, int64_t client_value);
    virtual void on_end_edit(const std::vector<bool> &columns, int64_t client_value);
    // An overload beside the two-argument override, not a replacement for it. A derived class that
    // declares one of them hides the other from callers using the derived type, unless it adds a
    // using declaration.
    virtual void on_keydown(WPARAM key, LPARAM flags, bool &handled);
    virtual int get_sort_mark(int32_t col);
    virtual void on_click_column_header(int32_t col);
    virtual bool no_sort_header();
    // Receives a colour and returns one, so an override that wants no change for a cell returns
    // its argument.
    virtual color_3<unsigned char> on_back_color(int32_t row, int32_t col, const color_3<unsigned char> &colour);

private:
    struct area
    {
        ORVAFlexGridRange range; // first row/col to last row/col of the area
        CPoint origin;
        CRect clip;
        // areas() fills a fixed array of four, so an area that does not exist is marked by this
        // flag instead of being left out. There is no initialiser: it has to be set for all four
        // entries.
        bool present;
    };
    // The four cell areas in their order.
    void areas(area out[4]) const;
    // The member templates are only declared here. A source file that uses one has to see its
    // definition, so they suit the file that implements the control.
    template <class F> void walk_area(const area &a, F f) const;
    template <class F> bool for_range(const ORVAFlexGridRange &r, F f);
    bool cell_rect_in_area(const area &a, int32_t row, int32_t col, int x, int y, int w, int h, CRect &rect,
                           ORVAFlexGridRange *block) const;
    std::vector<std::pair<int32_t, int>> label_edges() const;
    CSize client_area() const;
    int scroll_pos(int bar) const;
    void set_scroll_pos(int bar, int pos) const;
    void set_bars() const;
    bool scroll_message(int bar, unsigned code, unsigned position);
    bool hittest_cells(const CPoint &point, ORVAFlexGridHittestInfo &info) const;
    bool hittest_col_edge(const CPoint &point, ORVAFlexGridHittestInfo &info) const;
    bool fill_handle_on() const;
    ORVAFlexGridRange range_for(const ORVAFlexGridPos &pos) const;
    bool send_change(int code, const ORVAFlexGridSelection &old_sel, const ORVAFlexGridSelection &new_sel);
    void rebuild_selected_sets();
    // The const half: it works out the target and the selection index without touching the
    // control, and apply_selection_move() then takes those two values.
    bool selection_move_target(WPARAM key, ORVAFlexGridPos &target, size_t &index) const;
    void apply_selection_move(const ORVAFlexGridPos &target, size_t index);
    // Const as well: it turns a key into the four values that move_current() takes, so translating
    // a key and moving the selection stay apart.
    bool move_data_from_key(WPARAM key, int32_t &rows, int32_t &cols, bool &page, bool &tab_enter) const;
    int32_t move_to_col_edge(int32_t dir);
    int32_t move_to_edge(int32_t dir, bool columns);
    int32_t move_to_row_edge(int32_t dir);
    ORVAFlexGridPos move_offset(const ORVAFlexGridPos &p, int32_t rows, int32_t cols, bool page);
    bool selection_normal(ORVAFlexGridSelection &s, int32_t rows, int32_t cols, ORVAFlexGridPos &shown) const;
    bool key_down(int vk) const;
    bool has_focus() const;
    // The drawing function is a parameter, so cells, lines and focus can be painted as separate
    // walks over the same areas.
    void cell_pass(CORVAMemDC &dc, CORVAFlexGridCell::draw_func_t f) const;
    void area_pass(CORVAMemDC &dc, const area &a, CORVAFlexGridCell::draw_func_t f) const;
    void draw_header(CORVAMemDC &dc, bool focus) const;
    void draw_header_rect(CDC &dc, int x, int y, int w, int h, bool pressed, bool focus) const;
    void draw_label_text(CDC &dc, int x, int y, int w, int h, const std::wstring &text, ORVAFlexGridAlign align,
                         int sort_mark, bool pressed) const;
    void draw_row_label(CDC &dc, int y, int32_t row, int h, bool focus) const;
    void draw_col_label(CDC &dc, int x, int32_t col, int w, bool focus) const;
    void frame_pass(CORVAMemDC &dc, const ORVAFlexGridRange &target, bool effect) const;
    void draw_cursel(CDC &dc, const ORVAFlexGridRange &area_range, const ORVAFlexGridRange &sel, int x, int y, int w,
                     int h, bool effect) const;
    template <class F> void visit_selected(F f) const;
    void drop_editor();
    bool validate_all(std::wstring &value, int64_t &client_value);
    void apply_all(const std::wstring &value, int64_t client_value);
    void OnEditKillFocus();

    // Most accessors dereference this without a test, so it has to be filled before any of them
    // runs. As the first member declared, it is destroyed after the ones below it.
    std::unique_ptr<CORVAFlexGridContainer> m_container;
    std::vector<ORVAFlexGridSelection> m_selections;
    std::vector<ORVAFlexGridSelection> m_saved_selections;
    // Indexes m_selections, so it has to be brought back into range whenever that list gets
    // shorter.
    size_t m_current_range_index = 0;
    // As sets they hold a row or column once even if several ranges cover it, and a label can be
    // looked up without walking the selection list.
    std::set<int32_t> m_selected_rows, m_selected_cols;
    int32_t m_fixed_row = 0, m_fixed_col = 0;
    ORVAFlexGridPos m_anchor, m_drag_pos;
    shape_font_style m_header_font;
    // The layout values are mutable because the functions that compute them, such as
    // calc_layout(), are const, as is draw_control(). A const call can therefore still change what
    // top_row() or fixed_width() returns.
    mutable int m_fixed_width = 0, m_fixed_height = 0;
    mutable int32_t m_visible_rows = 0, m_visible_cols = 0;
    mutable int32_t m_top_row = 0, m_left_col = 0;
    mutable int m_data_right = 0, m_data_bottom = 0;
    mutable int m_data_width = 0, m_data_height = 0;
    mutable int64_t m_vext = 0, m_hext = 0;
    // Doubles as the editing flag: is_editing() is true exactly while this is set.
    std::unique_ptr<CORVAEditCtrl> m_edit;
    // A member and not a local, because a Windows edit control goes on using the font handle it
    // was given without copying it. The font has to outlive that use.
    CFont m_edit_font;
    ORVAFlexGridPos m_edit_pos;
    int32_t m_validating = 0;
    CORVAMemDC *m_overlay_dc = nullptr;
    bool m_shift_extend = false;
    int32_t m_track_mode = 0;
    // -1 stands for no column, since 0 is a valid one.
    int32_t m_track_col = -1;
    bool m_header_pressed = false;
    bool m_edit_mode = false;
    // False from construction on; redraw requests have no effect until the table is initialised.
    bool m_initialised = false;
};
} // namespace ORVA

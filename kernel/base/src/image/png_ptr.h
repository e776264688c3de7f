// libpng's structures held for the image decoders and savers; libpng's error callback throws
// png_error through libpng's frames.
#pragma once

#include <png.h>

namespace ORVA
{
struct png_error
{
};

class png_base_ptr
{
public:
    virtual ~png_base_ptr();
    png_base_ptr(const png_base_ptr &) = delete;
    png_base_ptr &operator=(const png_base_ptr &) = delete;

    png_structp png = nullptr;
    png_infop info = nullptr;

protected:
    explicit png_base_ptr(bool read) noexcept : m_read(read) {}

private:
    bool m_read;
};

// A read structure with the throwing error callback and a silent warning callback, and its
// info structure; either may be null when memory ran out.
class png_read_ptr : public png_base_ptr
{
public:
    png_read_ptr();
};

class png_write_ptr : public png_base_ptr
{
public:
    png_write_ptr();
};
} // namespace ORVA

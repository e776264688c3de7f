// A C stream opened with the system's mode letters: "r", "w", "a" with an optional "+", and "b"
// for binary or "t" (the default) for text. A text-mode stream writes every LF as CR LF, so the
// files of the system keep one line-end form whichever platform wrote them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform
{
class text_file
{
public:
    text_file() = default;
    ~text_file() { close(); }
    text_file(const text_file &) = delete;
    text_file &operator=(const text_file &) = delete;

    // Opens the Linux name (see os_path.h) with the mode; false, with the thread's last error set
    // from errno, when the file cannot be opened or the mode is not one of the above.
    bool open(const std::string &os_name, const char *mode);
    // Writes all bytes (LF as CR LF in text mode); false when the stream refuses some of them.
    bool write(const void *bytes, size_t count);
    bool write(const std::string &bytes) { return write(bytes.data(), bytes.size()); }
    // Flushes and closes; false when buffered bytes could not be written.
    bool close();

    bool is_open() const noexcept { return m_file != nullptr; }
    bool is_text() const noexcept { return m_text; }

private:
    std::FILE *m_file = nullptr;
    bool m_text = true;
};
} // namespace platform

// The object behind a stream handle: the caller's user data and two callbacks through which
// savers and loaders move raw bytes. Record protocol of every saver: a one-byte tag alone
// through the tag callback, then each field or array through one data call, as the raw
// little-endian bytes of its in-memory form. Loaders read the same sequence, tags included,
// through the data callback, and do not compare the tags: the order of records is fixed by each
// format. Nobody looks at callback results, except that a saver may return the last one.
//
// Loaders must check every size they read before allocating from it.
#pragma once

#include "SkEngine.h"

#include <bit>
#include <cstdint>
#include <type_traits>

static_assert(std::endian::native == std::endian::little,
              "stream formats are the in-memory bytes of a little-endian machine");

struct SkEngineStream
{
    SkEngineStream(void *user, SkStreamCallback data, SkStreamCallback tag)
        : m_user(user), m_data(data), m_tag(tag ? tag : data)
    {
    }

    // Saving. A missing callback moves nothing and gives -1.
    std::int64_t WriteTag(std::uint8_t tag);
    std::int64_t Write(const void *bytes, std::int64_t count);
    template <class T> std::int64_t WriteValue(const T &value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return Write(&value, static_cast<std::int64_t>(sizeof(T)));
    }
    template <class T> std::int64_t WriteArray(const T *values, std::int64_t n)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return Write(values, n * static_cast<std::int64_t>(sizeof(T)));
    }

    // Loading. A short read leaves what the buffer held.
    std::uint8_t ReadTag();
    std::int64_t Read(void *bytes, std::int64_t count);
    template <class T> std::int64_t ReadValue(T &value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return Read(&value, static_cast<std::int64_t>(sizeof(T)));
    }
    template <class T> std::int64_t ReadArray(T *values, std::int64_t n)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return Read(values, n * static_cast<std::int64_t>(sizeof(T)));
    }

    void *m_user;
    SkStreamCallback m_data;
    SkStreamCallback m_tag; // the data callback when the caller gave none
};

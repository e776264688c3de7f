// The texts of the loaded modules by id, one table per module in the order the modules joined,
// under one lock: the store of the string resources and of the message tables.
#pragma once

#include <platform/win32_codes.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform
{
class module_texts
{
public:
    // Registers the module (once; later calls keep its place) and adds or replaces the texts of
    // the entries, each with an id and a text (null: empty).
    template <class Entry> void add(HINSTANCE module, const Entry *entries, size_t count)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        table *t = find(module);
        if (t == nullptr)
        {
            m_modules.push_back({module, {}});
            t = &m_modules.back();
        }
        for (size_t i = 0; i < count; ++i)
            t->texts[entries[i].id] = entries[i].text ? entries[i].text : L"";
    }

    void remove(HINSTANCE module)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        for (auto it = m_modules.begin(); it != m_modules.end(); ++it)
        {
            if (it->module == module)
            {
                m_modules.erase(it);
                return;
            }
        }
    }

    // The module's text for id, empty ones included; none when the module or the id is unknown.
    std::optional<std::wstring> text(HINSTANCE module, uint32_t id)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        const table *t = find(module);
        if (t == nullptr)
            return std::nullopt;
        const auto it = t->texts.find(id);
        if (it == t->texts.end())
            return std::nullopt;
        return it->second;
    }

    // The first module with a non-empty text for id; null when none has one.
    HINSTANCE first_module_with(uint32_t id)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        for (const table &t : m_modules)
        {
            const auto it = t.texts.find(id);
            if (it != t.texts.end() && !it->second.empty())
                return t.module;
        }
        return nullptr;
    }

private:
    struct table
    {
        HINSTANCE module;
        std::unordered_map<uint32_t, std::wstring> texts;
    };

    table *find(HINSTANCE module)
    {
        for (table &t : m_modules)
            if (t.module == module)
                return &t;
        return nullptr;
    }

    std::mutex m_lock;
    std::vector<table> m_modules;
};
} // namespace platform

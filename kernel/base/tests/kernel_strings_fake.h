// Kernel strings and message boxes for tests: while a fake_kernel_strings lives, kernel string N
// reads "<N>" (or the text set for N) and the strings count as loaded.
#pragma once

#include <orva/frame.h>
#include <orva/kernel_strings.h>

#include <platform/system_messages.h>
#include <platform/win32_codes.h>

#include <map>
#include <string>
#include <vector>

namespace kernel_test
{
// The system's message text of an error code, which the kernel's messages quote.
inline std::wstring system_text(uint32_t code)
{
    return platform::system_message_text(code);
}

class fake_kernel_strings
{
public:
    fake_kernel_strings() { m_previous = ORVA::attach_kernel_strings(&kSource); }
    ~fake_kernel_strings()
    {
        ORVA::attach_kernel_strings(m_previous);
        texts().clear();
    }
    fake_kernel_strings(const fake_kernel_strings &) = delete;
    fake_kernel_strings &operator=(const fake_kernel_strings &) = delete;

    void set(unsigned id, const wchar_t *text) { texts()[id] = text; }

private:
    static std::map<unsigned, std::wstring> &texts()
    {
        static std::map<unsigned, std::wstring> t;
        return t;
    }
    static ORVA::CStringW get(unsigned id)
    {
        const auto it = texts().find(id);
        if (it != texts().end())
            return ORVA::CStringW(it->second.c_str());
        return ORVA::CStringW(("<" + std::to_string(id) + ">").c_str());
    }
    static bool loaded() { return true; }

    static constexpr ORVA::kernel_string_source kSource{get, loaded};
    const ORVA::kernel_string_source *m_previous = nullptr;
};

// The message-box hook for tests: records every message and gives the scripted answers in order
// (IDCANCEL once they run out).
class scripted_message_box
{
public:
    struct shown_message
    {
        std::wstring text;
        unsigned type;
    };

    explicit scripted_message_box(std::vector<int> answers = {})
    {
        state() = {std::move(answers), {}};
        m_previous = ORVA::set_message_box_handler(answer);
    }
    ~scripted_message_box() { ORVA::set_message_box_handler(m_previous); }
    scripted_message_box(const scripted_message_box &) = delete;
    scripted_message_box &operator=(const scripted_message_box &) = delete;

    const std::vector<shown_message> &shown() const { return state().shown; }

private:
    struct script
    {
        std::vector<int> answers;
        std::vector<shown_message> shown;
    };
    static script &state()
    {
        static script s;
        return s;
    }
    static int answer(const wchar_t *text, unsigned type)
    {
        script &s = state();
        const size_t i = s.shown.size();
        s.shown.push_back({text ? text : L"", type});
        return i < s.answers.size() ? s.answers[i] : platform::IDCANCEL;
    }

    ORVA::message_box_handler m_previous = nullptr;
};
} // namespace kernel_test

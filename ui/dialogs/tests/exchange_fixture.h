// What the exchange, edit and browsing tests share: the library's English texts, message boxes
// recorded and answered from a list, and a plain core window that runs an exchange it is given.
#pragma once

#include <orva/frame.h>
#include <orva/path_conf.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/view_resources.h>

#include <gtest/gtest.h>
#include <orva_test_paths.h>

#include <platform/ui/window_table.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace ORVA::exchange_test
{
// The English texts of the library and of the kernel (whose questions the file checks ask),
// loaded once for the process.
inline bool load_english_texts()
{
    static const bool loaded = []
    {
        const std::string dir = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/";
        const pathname folder(std::wstring(dir.begin(), dir.end()).c_str());
        CPathConf::InitLangSpecificConfigPath(folder, folder);
        return resource_mgr::initialize_instances(nullptr) && view_resource_mgr();
    }();
    return loaded;
}

struct shown_box
{
    std::wstring text;
    unsigned type;
};

// Message boxes of the kernel's hook while the object lives: each is recorded and answered with
// the next answer given (IDOK when none is left).
class box_recorder
{
public:
    box_recorder() : m_previous(set_message_box_handler(&box_recorder::record))
    {
        boxes().clear();
        answers().clear();
    }
    ~box_recorder() { set_message_box_handler(m_previous); }
    box_recorder(const box_recorder &) = delete;
    box_recorder &operator=(const box_recorder &) = delete;

    static std::vector<shown_box> &boxes()
    {
        static std::vector<shown_box> list;
        return list;
    }
    static std::deque<int> &answers()
    {
        static std::deque<int> list;
        return list;
    }
    void answer(std::initializer_list<int> list) { answers().insert(answers().end(), list); }

private:
    static int record(const wchar_t *text, unsigned type)
    {
        boxes().push_back({text != nullptr ? text : L"", type});
        if (answers().empty())
            return platform::IDOK;
        const int next = answers().front();
        answers().pop_front();
        return next;
    }
    message_box_handler m_previous;
};

// A top-level window of the dialog class whose DoDataExchange runs the exchange set for it.
class exchange_window : public CWnd
{
public:
    std::function<void(CDataExchange *)> exchange;
    void DoDataExchange(CDataExchange *dx) override
    {
        if (exchange)
            exchange(dx);
    }
};
} // namespace ORVA::exchange_test

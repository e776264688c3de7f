// The measuring tools and the cross-section tool: each draws a line with the host's measure
// controller and then shows the length, shows the area, or opens a terrain profile of the line.
// Their commands toggle: a command ends its own tool while it runs and starts it otherwise.
#include "std_command_ids.h"
#include "std_cross_section.h"
#include "std_module.h"
#include "std_settings.h"

#include <orva/number_format.h>
#include <orva/ui/handler_mgr.h>
#include <orva/ui/measure_controller.h>

#include <optional>

namespace
{
using ORVA::CORVAMeasureController;

constexpr unsigned kMeasureDistanceText = 0;
constexpr unsigned kMeasureAreaText = 1;
constexpr unsigned kDistanceIsText = 2;
constexpr unsigned kAreaIsText = 3;
constexpr unsigned kUncertainAreaIsText = 4;
constexpr unsigned kCrossSectionText = 114;

// The tools' line record: its mode, style and closure vary; the colours, the point limits and
// the panes are the same for the three.
class CStdLineToolHandler : public ORVA::CORVAHandler
{
public:
    CStdLineToolHandler(CStdModule &module, int mode, const ORVA::shape_line_style &style, bool closed)
        : CORVAHandler(module),
          m_info(module, mode, style, ORVA::color_4<float>{0.1f, 0.1f, 0.3f, 1.0f},
                 ORVA::color_4<float>{0.2f, 0.6f, 1.0f, 1.0f}, closed, 2, 0, false, 0.0, -1, 0u)
        {
        }

    const CORVAMeasureController::Info &info() const noexcept { return m_info; }

protected:
    static ORVA::shape_line_style style_of(CStdModule &module, bool area)
    {
        if (!module.settings)
            return {};
        return area ? module.settings->measure_area_style : module.settings->measure_distance_style;
    }
    // One line from an empty start; true when the user finished it.
    bool draw_line()
    {
        std::optional<CORVAMeasureController> tool(std::in_place, m_info, true);
        return start(*tool);
    }

    CORVAMeasureController::Info m_info;
};

class CMeasureDistanceHandler : public CStdLineToolHandler
{
public:
    explicit CMeasureDistanceHandler(CStdModule &module)
        : CStdLineToolHandler(module, CORVAMeasureController::mode_index_map, style_of(module, false), false)
    {
    }

protected:
    void handler_main() override
    {
        set_guidance(std_resource_mgr().getString(kMeasureDistanceText));
        while (draw_line())
        {
            const ORVA::CStringW value = ORVA::format_distance(m_info.calc_distance(), true);
            show_information(std_resource_mgr().formatString(kDistanceIsText, value.GetString()));
        }
    }
};

class CMeasureAreaHandler : public CStdLineToolHandler
{
public:
    explicit CMeasureAreaHandler(CStdModule &module)
        : CStdLineToolHandler(module, CORVAMeasureController::mode_index_map | CORVAMeasureController::mode_no_total,
                              style_of(module, true), true)
    {
    }

protected:
    void handler_main() override
    {
        set_guidance(std_resource_mgr().getString(kMeasureAreaText));
        while (draw_line())
        {
            bool uncertain = false;
            const double area = m_info.calc_area(uncertain);
            const ORVA::CStringW value = ORVA::format_area(area, true);
            show_information(
                std_resource_mgr().formatString(uncertain ? kUncertainAreaIsText : kAreaIsText, value.GetString()));
        }
    }
};

class CCrossSectionHandler : public CStdLineToolHandler
{
public:
    explicit CCrossSectionHandler(CStdModule &module)
        : CStdLineToolHandler(module, 0, style_of(module, false), false)
    {
    }

protected:
    void handler_main() override
    {
        set_guidance(std_resource_mgr().getString(kCrossSectionText));
        // One line per tool: the user chooses the command again for the next profile.
        if (draw_line())
            std_open_cross_section(module(), m_info.points);
    }
};

// Which tool a command means, and whether a handler is that tool.
enum class std_line_tool
{
    none,
    distance,
    area,
    cross_section
};

std_line_tool std_line_tool_of(unsigned id) noexcept
{
    if (id == StdCmd::measureDistance)
        return std_line_tool::distance;
    if (id == StdCmd::measureArea)
        return std_line_tool::area;
    return id == StdCmd::crossSection ? std_line_tool::cross_section : std_line_tool::none;
}

bool std_is_line_tool(const ORVA::handler *running, std_line_tool tool) noexcept
{
    switch (tool)
    {
    case std_line_tool::distance:
        return dynamic_cast<const CMeasureDistanceHandler *>(running) != nullptr;
    case std_line_tool::area:
        return dynamic_cast<const CMeasureAreaHandler *>(running) != nullptr;
    case std_line_tool::cross_section:
        return dynamic_cast<const CCrossSectionHandler *>(running) != nullptr;
    case std_line_tool::none:
        break;
    }
    return false;
}
} // namespace

void CStdModule::OnMeasureTool(unsigned id)
{
    ORVA::CORVAHandlerMgr *tools = handler_mgr();
    const std_line_tool tool = std_line_tool_of(id);
    if (tools == nullptr || tool == std_line_tool::none)
        return;
    if (std_is_line_tool(tools->active_handler(), tool))
    {
        tools->terminate_handler();
        return;
    }
    // Starting ends the running tool first; when that tool refuses, the new one is deleted.
    switch (tool)
    {
    case std_line_tool::distance:
        tools->start(new CMeasureDistanceHandler(*this));
        break;
    case std_line_tool::area:
        tools->start(new CMeasureAreaHandler(*this));
        break;
    case std_line_tool::cross_section:
        tools->start(new CCrossSectionHandler(*this));
        break;
    case std_line_tool::none:
        break;
    }
}

void CStdModule::OnUpdateMeasureTool(ORVA::CCmdUI *ui)
{
    ORVA::CORVAHandlerMgr *tools = handler_mgr();
    if (tools == nullptr)
    {
        ui->Enable(false);
        return;
    }
    ui->SetCheck(std_is_line_tool(tools->active_handler(), std_line_tool_of(ui->m_nID)) ? 1 : 0);
    ui->Enable(tools->is_handler_terminatable());
}

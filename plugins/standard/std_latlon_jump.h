// The position jump dialog: one position in three notations, a tab each (degrees, minutes and
// seconds; decimal degrees; decimal seconds of arc), converted when the user changes tabs.
#pragma once

#include <orva/geometry/values.h>
#include <orva/ui/controls.h>
#include <orva/ui/dms_input.h>
#include <orva/ui/edit_ctrl.h>
#include <orva/ui/themed_tab.h>

// Declared ahead because the two depend on each other: pages hold a reference to the dialog, and
// the dialog contains the pages by value.
class CLatLonJumpDialog;

// What the dialog needs from a page, whatever its notation. Positions pass in and out in radians.
// SetPosition and GetPosition deal with stored values, while the page's DoDataExchange moves those
// to and from its controls.
class CLatLonJumpPage_Base : public ORVA::CORVAThemedTabDialog
{
public:
    CLatLonJumpPage_Base(CLatLonJumpDialog &owner, unsigned template_id);
    // A string resource identifier, which the dialog loads as the text of the page's tab.
    virtual unsigned GetCaptionId() const = 0;
    virtual void SetPosition(const ORVA::latlon &position) = 0;
    virtual ORVA::latlon GetPosition() const = 0;
    // The dialog creates the page windows in a loop over base pointers and gets each template from
    // here.
    unsigned template_id() const noexcept { return m_template; }

protected:
    // The dialog contains its pages, so this reference stays valid for the life of the page.
    CLatLonJumpDialog &m_owner;

private:
    unsigned m_template;
};

// Keeps the position in radians as it is, since the DMS controls take angles, and so needs no
// scale of its own.
class CLatLonJumpDMSPage : public CLatLonJumpPage_Base
{
public:
    static constexpr unsigned kTemplate = 3013;
    explicit CLatLonJumpDMSPage(CLatLonJumpDialog &owner) : CLatLonJumpPage_Base(owner, kTemplate) {}
    unsigned GetCaptionId() const override { return 119; }
    void SetPosition(const ORVA::latlon &position) override { m_position = position; }
    ORVA::latlon GetPosition() const override { return m_position; }
    void DoDataExchange(ORVA::CDataExchange *dx) override;

    ORVA::CORVADmsInputCtrl &latitude_ctrl() noexcept { return m_latitude; }
    ORVA::CORVADmsInputCtrl &longitude_ctrl() noexcept { return m_longitude; }

private:
    ORVA::CORVADmsInputCtrl m_latitude;
    ORVA::CORVADmsInputCtrl m_longitude;
    ORVA::latlon m_position{0, 0};
};

// Shares the conversion, range check and edit handling of the two decimal notations. A derived
// page supplies its scale, its decimals and its digit limits.
class CLatLonJumpNumberPage_Base : public CLatLonJumpPage_Base
{
public:
    // Signed decimal numbers.
    static constexpr int kNumberFilter = 0x10030000;
    CLatLonJumpNumberPage_Base(CLatLonJumpDialog &owner, unsigned template_id);
    // Decimals used when the numbers are exchanged with the edits. DigitLimits gives the same
    // number as the limit for typing, and the two should be changed together.
    virtual int GetDecimals() const = 0;
    // Units per degree. It multiplies the values and the allowed range alike, and divides on the
    // way back, so it must not be zero.
    virtual double GetScale() const = 0;
    void SetPosition(const ORVA::latlon &position) override;
    ORVA::latlon GetPosition() const override;
    bool OnInitDialog() override;
    void DoDataExchange(ORVA::CDataExchange *dx) override;

    // Held in the page's unit, not in radians: 30 degrees is 30 on one page and 108000 on the
    // other.
    double latitude = 0;
    double longitude = 0;
    ORVA::CORVAEditCtrl &latitude_edit() noexcept { return m_latitude_edit; }
    ORVA::CORVAEditCtrl &longitude_edit() noexcept { return m_longitude_edit; }

protected:
    // The digit limits of the two edits: length and decimals.
    virtual void DigitLimits(int (&limits)[2][2]) const = 0;

private:
    ORVA::CORVAEditCtrl m_latitude_edit;
    ORVA::CORVAEditCtrl m_longitude_edit;
};

class CLatLonJumpDegreesPage : public CLatLonJumpNumberPage_Base
{
public:
    static constexpr unsigned kTemplate = 3014;
    explicit CLatLonJumpDegreesPage(CLatLonJumpDialog &owner) : CLatLonJumpNumberPage_Base(owner, kTemplate) {}
    unsigned GetCaptionId() const override { return 120; }
    int GetDecimals() const override { return 8; }
    double GetScale() const override { return 1; }

protected:
    // The lengths fit the largest values written without a sign: 90.00000000 has eleven characters
    // and 180.00000000 has twelve.
    void DigitLimits(int (&limits)[2][2]) const override
    {
        limits[0][0] = 11, limits[0][1] = 8, limits[1][0] = 12, limits[1][1] = 8;
    }
};

class CLatLonJumpSecondsPage : public CLatLonJumpNumberPage_Base
{
public:
    static constexpr unsigned kTemplate = 3015;
    explicit CLatLonJumpSecondsPage(CLatLonJumpDialog &owner) : CLatLonJumpNumberPage_Base(owner, kTemplate) {}
    unsigned GetCaptionId() const override { return 121; }
    int GetDecimals() const override { return 3; }
    double GetScale() const override { return 3600; }

protected:
    // Both limits are 10 because 324000.000 and 648000.000, which are 90 and 180 degrees in
    // seconds, have equally many characters.
    void DigitLimits(int (&limits)[2][2]) const override
    {
        limits[0][0] = 10, limits[0][1] = 3, limits[1][0] = 10, limits[1][1] = 3;
    }
};

class CLatLonJumpDialog : public ORVA::CORVAThemedTabDialog
{
public:
    static constexpr unsigned kTemplate = 3008;
    static constexpr unsigned kTab = 3125;

    explicit CLatLonJumpDialog(ORVA::CWnd *parent = nullptr);
    intptr_t DoModal() override;
    bool OnInitDialog() override;
    void DoDataExchange(ORVA::CDataExchange *dx) override;

    // Latitude and longitude in radians: set before the dialog opens, read after OK.
    ORVA::latlon position{0, 0};

    // True while show_selected saves the page being left. The number pages pass it on to their
    // data exchange.
    bool switching() const noexcept { return m_switching; }
    ORVA::CORVAThemedTabCtrl &tab() noexcept { return m_tab; }
    CLatLonJumpPage_Base *shown() const noexcept { return m_shown; }
    CLatLonJumpDMSPage &dms_page() noexcept { return m_dms; }
    CLatLonJumpDegreesPage &degrees_page() noexcept { return m_degrees; }
    CLatLonJumpSecondsPage &seconds_page() noexcept { return m_seconds; }

protected:
    void OnTabChange(platform::ui::NMHDR *header, platform::LRESULT *result);
    DECLARE_MESSAGE_MAP()

private:
    void show_selected();

    ORVA::CButton m_ok;
    // Stands before the pages because members are built in this order and each page's constructor
    // asks the dialog for its tab control.
    ORVA::CORVAThemedTabCtrl m_tab;
    CLatLonJumpDMSPage m_dms;
    CLatLonJumpDegreesPage m_degrees;
    CLatLonJumpSecondsPage m_seconds;
    // Points to one of the three page members and owns nothing. It is null until the first page is
    // shown, and DoDataExchange relies on that.
    CLatLonJumpPage_Base *m_shown = nullptr;
    bool m_switching = false;
};

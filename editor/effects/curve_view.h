// SPDX-License-Identifier: GPL-3.0-or-later
// What the equaliser and velocity views share (EquVelCommonComponent): a
// themed section whose curve parameter (100 to 103) is edited by a curve
// editor lying over the layout's "graph_area" (grabbable 8 px beyond it).
// The view keeps its own copy of the curve; every stored change (an edit,
// a paste, a preset, a reset, a deleted point) goes into the editor-side
// parameters with one host gesture and one hub announcement. The right
// button opens the menu (delete or edit the hovered point, reset, copy,
// paste, then the view's own items) through the presenter; ctrl+C and
// ctrl+V copy and paste the curve as text; ctrl-click on a point starts
// MIDI learn of its value.
// Threads: message
// Failure: a layout without "graph_area" ends the process with the
// toolkit's text; a refused paste changes nothing and says nothing.
//     class EqualizerComponent : public EquVelCommonComponent { ... };
//     view.setParamRef(ParamRef(100));   // a new curve editor over the stored curve
#pragma once

#include "editor/param_popup/curve_editor.h"
#include "editor/ui_link.h"
#include "gui/xui_section.h"
#include "params/records/interpolated_data.h"
#include "params/table/param_ref.h"

#include <memory>

namespace qndl {

class EquVelCommonComponent : public XUISection, public UILink, public CurveEditor::Handler {
public:
    // Menu item ids of the common part.
    enum : int {
        kDeletePointItem = 1,
        kEditPointItem = 2,
        kResetItem = 100,
        kCopyItem = 101,
        kPasteItem = 102,
    };

    EquVelCommonComponent(UILink* parent, const XUIElement& section);
    ~EquVelCommonComponent() override;

    // Binds the view to a bare curve parameter with a new curve editor.
    void setParamRef(const ParamRef& ref);
    void copyCurveToClipboard();
    void pasteCurveFromClipboard();

    // CurveEditor::Handler
    void curveChanged() override;
    juce::String pointText(int index, float key, float value) override;
    void showPopup(const juce::MouseEvent& e) override;
    void pointAction(int pointId) override;

    virtual void applyThemeColours() = 0;
    virtual void resetCurve() = 0;
    virtual void editPoint(const ParamRef& keyRef, const ParamRef& valueRef) = 0;
    virtual void addMenuItems(juce::PopupMenu&) {}
    virtual void menuItemChosen(int) {}

    // Opens the menu as for a right click, for the point of that id (-1: none).
    void openMenu(int hoveredPointId);
    // A menu answer for the point the menu was opened on.
    void menuAnswered(int result, int hoveredPointId);

    void themeChanged() override;
    bool keyPressed(const juce::KeyPress& key) override;

    const ParamRef& getParamRef() const { return paramRef; }
    const InterpolatedData& getCurve() const { return curve; }
    CurveEditor* getEditor() const { return editor.get(); }
    const juce::Rectangle<int>& getGraphArea() const { return graphArea; }
    bool isEqualizerView() const { return isEqualizer; }

protected:
    // Rereads the stored curve; an equal one changes nothing.
    void reloadCurve();
    // Stores a curve (without log flag) at the view's parameter, tells the
    // host and announces the group, by default with this view included (so
    // it reloads); false, nothing told, when the store failed.
    bool storeAndAnnounce(const InterpolatedData& stored, int group, bool excludeSelf = false);
    // Asks for the parameter pop-up over one point: two entries (key and
    // value) with MIDI learn offered, anchored on this view.
    void requestPointEdit(const juce::String& title, const juce::String& keyLabel, const ParamRef& keyRef,
                          const juce::String& valueLabel, const ParamRef& valueRef);
    // The editor's colours from three theme colour names.
    void applyColours(const char* line, const char* fill, const char* tic);
    const ParamDescriptor* valueDescription() const { return valueDescriptor; }

private:
    ParamRef paramRef;
    ParamRef keyRef;
    ParamRef valueRef;
    InterpolatedData curve;
    bool isEqualizer = false;
    const ParamDescriptor* keyDescriptor = nullptr;
    const ParamDescriptor* valueDescriptor = nullptr;
    std::unique_ptr<CurveEditor> editor;
    juce::Rectangle<int> graphArea;
};

}  // namespace qndl

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/layout_lookups.h"

#include <juce_core/juce_core.h>

namespace qndl::test {
namespace {
using Kind = XUIElement::Kind;
}  // namespace

// Gives the table of layout elements that isLookupListed() searches. A literal list comes first,
// then loops add the groups that share a parent and settings. That search does not depend on the
// order, so a child may stand before its parent: button_text under main/big_toolbar/btn_preset is
// in the literal list, while btn_preset itself is added later by a loop.
const std::vector<Lookup>& layoutLookups() {
    // The lambda runs once, at the first call; a second thread that arrives meanwhile waits for
    // it, as C++ requires for a local static. Building the rows inside a lambda lets the table be
    // const although they are pushed one after another.
    static const std::vector<Lookup> table = [] {
        // Each row opens with the parent path, its steps joined by slashes, and the element's
        // name; then come the kind, the recursive flag, the state count and two lists of names.
        // The path must be written out in full because it is compared whole: a row for
        // btn_mic_mode under main/output says nothing about the same name under
        // main/output/output_lower_panel. A new widget needs a row of its own even when its
        // section is already listed.
        std::vector<Lookup> rows = {
            {"", "main", Kind::kSection, false, 0, {"background"}, {}},
            {"", "keyboard", Kind::kSection, false, 0, {"background"}, {"keys"}},
            {"", "freeze_filter", Kind::kSection, true, 0, {"background"}, {}},
            {"", "options", Kind::kSection, false, 0, {}, {}},
            {"", "unsorted_stuff", Kind::kSection, false, 0, {},
             {"options_tab_midi", "options_tab_cpu", "options_tab_addons", "options_tab_interface",
              "options_tab_about"}},
            {"options", "midi_options_panel", Kind::kSection, false, 0, {}, {}},
            {"options/midi_options_panel", "latest_midi_events", Kind::kSection, false, 0, {}, {}},
            {"options/midi_options_panel", "midimappings_listbox", Kind::kSection, false, 0, {}, {}},
            {"options/midi_options_panel", "midimappings_help", Kind::kSection, false, 0, {}, {}},
            {"options/midi_options_panel", "midimappings_menu", Kind::kButton, false, 0, {}, {}},
            {"options/midi_options_panel", "channels_filter", Kind::kButton, false, 0, {}, {}},
            {"options/midi_options_panel", "transpose", Kind::kButton, false, 0, {}, {}},
            {"options/midi_options_panel", "insert", Kind::kButton, false, 0, {}, {}},
            {"options/midi_options_panel", "delete", Kind::kButton, false, 0, {}, {}},
            {"options/midi_options_panel/midimappings_listbox", "row0", Kind::kSection, false, 0, {}, {}},
            {"options/midi_options_panel/midimappings_listbox/row0", "midi_msg", Kind::kButton, false, 0, {}, {}},
            {"options/midi_options_panel/midimappings_listbox/row0", "midi_chan", Kind::kButton, false, 0, {}, {}},
            {"options/midi_options_panel/midimappings_listbox/row0", "action", Kind::kButton, false, 0, {}, {}},
            {"options/midi_options_panel/midimappings_listbox/row0", "preset_name", Kind::kButton, false, 0, {}, {}},
            {"options/midi_options_panel/midimappings_listbox/row0", "vrange_label", Kind::kSection, false, 0, {}, {}},
            {"options/midi_options_panel/midimappings_listbox/row0", "vmin01", Kind::kSection, false, 0, {}, {}},
            {"options/midi_options_panel/midimappings_listbox/row0", "vmax01", Kind::kSection, false, 0, {}, {}},
            // The general page and the keyboard-shortcut editor.
            {"options", "interface_options_panel", Kind::kSection, false, 0, {}, {}},
            {"options/interface_options_panel", "gui_sub_panel", Kind::kSection, false, 0, {}, {}},
            {"options/interface_options_panel/gui_sub_panel", "tooltips_bt", Kind::kButton, false, 0, {}, {}},
            {"options/interface_options_panel/gui_sub_panel", "kbmap_bt", Kind::kButton, false, 0, {}, {}},
            {"options/interface_options_panel", "folder_sub_panel", Kind::kSection, false, 0, {}, {}},
            {"options/interface_options_panel/folder_sub_panel", "preset_folder_combo", Kind::kSection, false, 0, {},
             {}},
            {"options/interface_options_panel/folder_sub_panel", "preset_folder_browse_bt", Kind::kButton, false, 0, {},
             {}},
            {"options/interface_options_panel/folder_sub_panel", "preset_folder_reset_bt", Kind::kButton, false, 0, {},
             {}},
            {"options/interface_options_panel/folder_sub_panel", "path_comment", Kind::kSection, false, 0, {}, {}},
            {"main", "keymap_editor", Kind::kSection, false, 0, {}, {}},
            {"main/keymap_editor", "km_edit", Kind::kSection, false, 0, {}, {}},
            // The add-ons page and its list.
            {"options", "addons_options_panel", Kind::kSection, false, 0, {}, {}},
            {"options/addons_options_panel", "snv_list", Kind::kSection, false, 0, {}, {}},
            {"options/addons_options_panel", "snv_install", Kind::kButton, false, 0, {}, {}},
            {"options/addons_options_panel", "help_text", Kind::kSection, false, 0, {}, {}},
            {"options/addons_options_panel/snv_list", "row0", Kind::kSection, false, 0, {}, {}},
            {"options/addons_options_panel/snv_list/row0", "snv_file_name", Kind::kSection, false, 0, {}, {}},
            {"options/addons_options_panel/snv_list/row0", "status", Kind::kSection, false, 0, {}, {}},
            {"options/addons_options_panel/snv_list/row0", "description", Kind::kSection, false, 0, {}, {}},
            // The about page.
            {"options", "about_options_panel", Kind::kSection, false, 0, {}, {}},
            {"options/about_options_panel", "version_sub_panel", Kind::kSection, false, 0, {}, {}},
            {"options/about_options_panel", "support", Kind::kSection, false, 0, {}, {}},
            {"options/about_options_panel/version_sub_panel", "product", Kind::kSection, false, 0, {}, {}},
            {"options/about_options_panel/version_sub_panel", "version", Kind::kSection, false, 0, {}, {}},
            {"options/about_options_panel/version_sub_panel", "path", Kind::kSection, false, 0, {}, {}},
            {"options/about_options_panel/version_sub_panel", "copyright", Kind::kSection, false, 0, {}, {}},
            // The performance page and its three blocks.
            {"options", "perf_options_panel", Kind::kSection, false, 0, {}, {}},
            {"options/perf_options_panel", "cpu_sub_panel", Kind::kSection, false, 0, {"background"}, {}},
            {"options/perf_options_panel", "sample_rate_sub_panel", Kind::kSection, false, 0, {"background"}, {}},
            {"options/perf_options_panel", "voice_sub_panel", Kind::kSection, false, 0, {"background"}, {}},
            {"options/perf_options_panel/cpu_sub_panel", "cpu_id", Kind::kSection, false, 0, {}, {}},
            {"options/perf_options_panel/cpu_sub_panel", "cpu_freq", Kind::kSection, false, 0, {}, {}},
            {"options/perf_options_panel/cpu_sub_panel", "perf_index", Kind::kSection, false, 0, {}, {}},
            {"options/perf_options_panel/cpu_sub_panel", "audio_load", Kind::kSection, false, 0, {}, {}},
            {"options/perf_options_panel/cpu_sub_panel", "multicore", Kind::kButton, false, 0, {}, {}},
            {"options/perf_options_panel/cpu_sub_panel", "overload", Kind::kButton, false, 0, {}, {}},
            {"options/perf_options_panel/sample_rate_sub_panel", "internal_rate", Kind::kSection, false, 0, {}, {}},
            {"options/perf_options_panel/sample_rate_sub_panel", "host_rate", Kind::kSection, false, 0, {}, {}},
            {"options/perf_options_panel/sample_rate_sub_panel", "buffer_size", Kind::kSection, false, 0, {}, {}},
            {"options/perf_options_panel/sample_rate_sub_panel", "buffer_size_comment", Kind::kSection, false, 0, {},
             {}},
            {"options/perf_options_panel/voice_sub_panel", "max_polyphony", Kind::kSection, false, 0, {}, {}},
            {"options/perf_options_panel/voice_sub_panel", "cur_polyphony", Kind::kSection, false, 0, {}, {}},
            {"", "param_edit_popup", Kind::kSection, false, 0, {}, {}},
            // The parameter pop-up's row buttons, with their texts.
            {"param_edit_popup", "btn_midilearn", Kind::kButton, false, 0, {}, {}},
            {"param_edit_popup", "btn_fine_tune", Kind::kButton, false, 0, {}, {}},
            {"param_edit_popup", "btn_random", Kind::kButton, false, 0, {}, {}},
            {"param_edit_popup/btn_midilearn", "button_text", Kind::kSection, false, 0, {}, {}},
            {"param_edit_popup/btn_fine_tune", "button_text", Kind::kSection, false, 0, {}, {}},
            {"param_edit_popup/btn_random", "button_text", Kind::kSection, false, 0, {}, {}},
            {"main", "big_toolbar", Kind::kSection, false, 0, {}, {}},
            {"main/big_toolbar", "logo", Kind::kSection, false, 0, {}, {}},
            {"main/big_toolbar/btn_preset", "button_text", Kind::kSection, false, 0, {}, {}},
            {"main/diapason_menu_button_mini", "button_text", Kind::kSection, false, 0, {}, {}},
            {"main/btn_output_menu", "button_text", Kind::kSection, false, 0, {}, {}},
            // The pickup switches show the texts the main window gives them.
            {"main/clav_pickup_ab", "button_text", Kind::kSection, false, 0, {}, {}},
            {"main/clav_pickup_cd", "button_text", Kind::kSection, false, 0, {}, {}},
            {"main/big_toolbar/btn_preset", "hourglass", Kind::kSection, false, 0, {"hourglass_img", "forbidden_img"}, {}},
            {"main", "clav_pickup_ab", Kind::kButton, false, 2, {}, {}},
            {"main", "clav_pickup_cd", Kind::kButton, false, 2, {}, {}},
            {"main", "bounce_info", Kind::kSection, false, 0, {}, {}},
            {"main", "volume_slider", Kind::kSlider, false, 0, {}, {}},
            {"main", "dynamics_slider", Kind::kSlider, false, 0, {}, {}},
            {"main", "vumeter", Kind::kSection, false, 0, {}, {}},
            {"main/vumeter", "vumeter_bar", Kind::kSection, false, 0, {"foreground", "limiter"}, {}},
            {"main/vumeter", "vumeter_clip", Kind::kSection, false, 0, {"foreground"}, {}},
            {"main", "diapason_menu_button_mini", Kind::kButton, false, 0, {}, {}},
            {"main", "btn_output_menu", Kind::kButton, false, 0, {}, {}},
            {"main", "btn_keyboard_switch", Kind::kButton, false, 2, {}, {}},
            {"main", "graphic", Kind::kSection, true, 0, {"background"}, {}},
            {"main", "effects", Kind::kSection, false, 0, {"background"}, {}},
            {"main", "output", Kind::kSection, false, 0, {"background"}, {}},
            // The sound recording window's placement panel and its pictures.
            {"main/output", "output_upper_panel", Kind::kSection, false, 0, {},
             {"mic1_small", "mic2_small", "mic3_small", "mic4_small", "mic5_small", "head_front", "head_top",
              "grand_top", "grand_front", "grand_lid", "upright_top", "upright_front", "tinebar_top",
              "tinebar_front", "vibra_top", "vibra_front", "cloches_top", "cloches_front", "cimbalom_top",
              "cimbalom_front", "clav_top", "clav_front", "celesta_top", "celesta_front",
              "harpsichord_top", "harpsichord_front", "harpsichord_lid", "fortepiano_top", "fortepiano_front",
              "fortepiano_lid"}},
            {"main/output/output_upper_panel", "topdown_view", Kind::kSection, false, 0, {}, {}},
            {"main/output/output_upper_panel", "front_view", Kind::kSection, false, 0, {}, {}},
            {"main/output/output_upper_panel", "decorations", Kind::kSection, false, 0, {"foreground"}, {}},
            {"main/output/output_upper_panel", "mini_view", Kind::kSection, false, 0, {}, {}},
            {"main/output", "btn_mic_mode", Kind::kButton, false, 2, {}, {}},
            {"main/output", "btn_binaural_mode", Kind::kButton, false, 2, {}, {}},
            {"main/output", "btn_output_exit", Kind::kButton, false, 0, {}, {}},
            {"main/output", "output_lower_panel", Kind::kSection, false, 0, {}, {}},
            {"main/output/output_lower_panel", "btn_level_compensation", Kind::kButton, false, 2, {}, {}},
            {"main/output/output_lower_panel", "btn_delay_compensation", Kind::kButton, false, 2, {}, {}},
            {"main/output/output_lower_panel", "mic_rack", Kind::kSection, false, 0, {}, {}},
            {"main/output/output_lower_panel/mic_rack", "btn_mic1_enable", Kind::kButton, true, 2, {}, {}},
            {"main/output/output_lower_panel/mic_rack", "btn_mic2_enable", Kind::kButton, true, 2, {}, {}},
            {"main/output/output_lower_panel/mic_rack", "btn_mic3_enable", Kind::kButton, true, 2, {}, {}},
            {"main/output/output_lower_panel/mic_rack", "btn_mic4_enable", Kind::kButton, true, 2, {}, {}},
            {"main/output/output_lower_panel/mic_rack", "btn_mic5_enable", Kind::kButton, true, 2, {}, {}},
            {"main/output/output_lower_panel", "mixer_settings", Kind::kSection, false, 0, {}, {}},
            {"main/output/output_lower_panel/mixer_settings", "level_slider", Kind::kSlider, false, 0, {}, {}},
            {"main/output/output_lower_panel/mixer_settings", "delay_slider", Kind::kSlider, false, 0, {}, {}},
            {"main/output/output_lower_panel", "mixer_matrix", Kind::kSection, false, 0, {}, {}},
            {"main/output/output_lower_panel/mixer_matrix", "mixer_cell", Kind::kSection, false, 0, {"background"},
             {"level_meter", "delay_meter", "highlight"}},
            {"main/output/output_lower_panel", "outputs", Kind::kSection, false, 0, {}, {}},
            {"main/output/output_lower_panel/outputs", "output1", Kind::kSection, false, 2, {"background"}, {}},
            {"main/output/output_lower_panel/outputs", "output2", Kind::kSection, false, 2, {"background"}, {}},
            {"main/output/output_lower_panel/outputs", "output3", Kind::kSection, false, 2, {"background"}, {}},
            {"main/output/output_lower_panel/outputs", "output4", Kind::kSection, false, 2, {"background"}, {}},
            {"main/output/output_lower_panel/outputs", "output5", Kind::kSection, false, 2, {"background"}, {}},
            {"main", "fine_tune", Kind::kSection, false, 0, {"background"}, {}},
            {"main", "save_as", Kind::kSection, false, 0, {}, {}},
            {"main/save_as", "preset_name", Kind::kSection, false, 0, {}, {}},
            {"main/save_as", "bank_name", Kind::kSection, false, 0, {}, {}},
            {"main", "edit_preset_metadata", Kind::kSection, false, 0, {}, {}},
            {"main/edit_preset_metadata", "help_blahblah", Kind::kSection, false, 0, {}, {}},
            {"main/edit_preset_metadata", "copyright", Kind::kSection, false, 0, {}, {}},
            {"main/edit_preset_metadata", "comment", Kind::kSection, false, 0, {}, {}},
            {"main", "presets_manager", Kind::kSection, false, 0, {}, {}},
            {"main/presets_manager", "exit_button", Kind::kButton, false, 0, {}, {}},
            {"main/presets_manager", "presets_list", Kind::kSection, false, 0, {}, {}},
            {"main/presets_manager/presets_list", "row0", Kind::kSection, false, 0, {}, {}},
            {"main/presets_manager/presets_list/row0", "row_bt_menu", Kind::kButton, false, 0, {}, {}},
            {"main/presets_manager/presets_list", "header", Kind::kSection, false, 0, {}, {}},
            {"main/presets_manager", "instrument_and_bank_filter", Kind::kSection, false, 0, {}, {}},
            {"main/presets_manager/instrument_and_bank_filter/instr_list", "instr_filter_button", Kind::kButton,
             false, 0, {}, {}},
            {"main/presets_manager/instrument_and_bank_filter/bank_list", "bank_filter_button", Kind::kButton,
             false, 2, {}, {}},
            {"main/presets_manager", "preset_info", Kind::kSection, false, 0, {}, {}},
            {"main/presets_manager/preset_info", "edit_preset_metadata_bt", Kind::kButton, false, 0, {}, {}},
            {"main/presets_manager", "search_box", Kind::kSection, false, 0, {}, {}},
            {"main/presets_manager/search_box", "editor", Kind::kSection, false, 0, {}, {}},
        };
        // The note edit window's frame and its graph area.
        rows.push_back({"main/fine_tune", "note_param", Kind::kSection, false, 0, {"background"}, {}});
        // Ten rows that differ in nothing but the name. A control of another kind, or with another
        // state count, cannot join this list and needs a loop or a row of its own.
        for (const char* name : {"prev_param", "list_param", "next_param", "randomize", "smooth", "rescale", "reset",
                                 "btn_fine_tune_close", "btn_fine_tune_help", "draw_mode"})
            rows.push_back({"main/fine_tune/note_param", name, Kind::kButton, false, 0, {}, {}});
        // These three are sections, so they stand apart from the buttons above. The kind is part
        // of the match: asking for graph_area as a button finds nothing.
        for (const char* name : {"bar_x_value", "bar_y_value", "graph_area"})
            rows.push_back({"main/fine_tune/note_param", name, Kind::kSection, false, 0, {}, {}});
        // The spectrum profile's window: the same frame, the hidden
        // full-spectrum switch and the chart above the rail.
        rows.push_back({"main/fine_tune", "spectrum_profile", Kind::kSection, false, 0, {"background"}, {}});
        // The ten names of note_param come again, with factory added. The repeat is needed because
        // the parent is part of the match: prev_param under note_param does not answer for
        // prev_param under spectrum_profile.
        for (const char* name : {"prev_param", "list_param", "next_param", "randomize", "smooth", "rescale", "reset",
                                 "btn_fine_tune_close", "btn_fine_tune_help", "draw_mode", "factory"})
            rows.push_back({"main/fine_tune/spectrum_profile", name, Kind::kButton, false, 0, {}, {}});
        // chart_and_rail stands where note_param has graph_area. It is also a parent, and the next
        // loop adds its two children.
        for (const char* name : {"bar_x_value", "bar_y_value", "chart_and_rail"})
            rows.push_back({"main/fine_tune/spectrum_profile", name, Kind::kSection, false, 0, {}, {}});
        // One level deeper than the other controls of this window, so the path ends in
        // chart_and_rail. A row for rail directly under spectrum_profile would not match a lookup
        // made from chart_and_rail.
        for (const char* name : {"chart_area", "rail"})
            rows.push_back({"main/fine_tune/spectrum_profile/chart_and_rail", name, Kind::kSection, false, 0, {}, {}});
        // The toolbar's buttons with a state count of 0. btn_preset is a parent as well: the
        // literal list holds its button_text and hourglass, so renaming it here means changing the
        // path in those rows too.
        for (const char* name : {"btn_back", "btn_preset", "btn_forward", "btn_save", "btn_options", "btn_help",
                                 "btn_undo", "btn_redo"})
            rows.push_back({"main/big_toolbar", name, Kind::kButton, false, 0, {}, {}});
        // Same parent and kind as the loop above, but with a state count of 2. isLookupListed()
        // does not compare that count, so a name put in the wrong loop would still be found; the
        // difference shows only to code that reads the rows themselves.
        for (const char* name : {"btn_edit", "btn_freeze", "btn_ab_copy", "btn_ab_switch"})
            rows.push_back({"main/big_toolbar", name, Kind::kButton, false, 2, {}, {}});
        // The pedals have a state count of 4, unlike the two-state switches, and hang directly
        // under main rather than under the toolbar.
        for (const char* name : {"pedal1", "pedal2", "pedal3", "pedal4"})
            rows.push_back({"main", name, Kind::kButton, false, 4, {}, {}});
        // Every dialog is paired with every name, which makes four rows: ok and cancel under
        // main/save_as, then the same two under main/edit_preset_metadata. A name added to the
        // inner list is therefore listed for both dialogs.
        for (const char* dialog : {"main/save_as", "main/edit_preset_metadata"})
            for (const char* name : {"ok", "cancel"}) rows.push_back({dialog, name, Kind::kButton, false, 0, {}, {}});
        // The cells of a list row carry the prefix row_, while the header's cells, added next, do
        // not. Names are compared whole, so preset_name is not found under this row0, nor
        // row_preset_name under the header.
        for (const char* name : {"row_preset_name", "row_preset_instrument", "row_bank_name", "row_midimap"})
            rows.push_back({"main/presets_manager/presets_list/row0", name, Kind::kSection, false, 0, {}, {}});
        // The header's cells are buttons, while the cells of the same columns in row0 are
        // sections. A lookup has to ask for the right kind as well as the right name.
        for (const char* name : {"preset_name", "preset_instrument", "bank_name", "midimap"})
            rows.push_back({"main/presets_manager/presets_list/header", name, Kind::kButton, false, 0, {}, {}});
        // All four are parents too. The next loop fills the two headers, and the literal list
        // already holds instr_filter_button under instr_list and bank_filter_button under
        // bank_list, so these names must agree with the paths used there.
        for (const char* name : {"instr_header", "instr_list", "bank_header", "bank_list"})
            rows.push_back({"main/presets_manager/instrument_and_bank_filter", name, Kind::kSection, false, 0, {}, {}});
        // Both headers hold the same two buttons, so the body runs once for each and adds four
        // rows in all.
        for (const char* header : {"instr_header", "bank_header"}) {
            // The first operand has to be a std::string: two plain character pointers cannot be
            // joined with +. For instr_header the result is
            // main/presets_manager/instrument_and_bank_filter/instr_header.
            const std::string parent = std::string("main/presets_manager/instrument_and_bank_filter/") + header;
            // enable_button has two states and browse_button has a count of 0, which is why the
            // two are not folded into one loop over names.
            rows.push_back({parent, "enable_button", Kind::kButton, false, 2, {}, {}});
            rows.push_back({parent, "browse_button", Kind::kButton, false, 0, {}, {}});
        }
        for (const char* name : {"instrument_picture", "instrument_description", "preset_description"})
            rows.push_back({"main/presets_manager/preset_info", name, Kind::kSection, false, 0, {}, {}});
        // The effects page: the list and the five panels, every widget a
        // direct child of its section; switches have two states.
        for (const char* name : {"effects-list", "tremolo", "limiter", "reverb", "action_noises", "wahwah"})
            rows.push_back({"main/effects", name, Kind::kSection, false, 0, {"background"}, {}});
        // The buttons of the effects list, one per effect, with a state count of 0. Each has a
        // two-state partner in the next loop, such as btn_reverb and btn_reverb_switch, so a new
        // effect needs a name in both lists.
        for (const char* name : {"btn_reverb", "btn_limiter", "btn_tremolo", "btn_action", "btn_wah"})
            rows.push_back({"main/effects/effects-list", name, Kind::kButton, false, 0, {}, {}});
        // These switches belong to the list. The panels have switches of their own, mostly with
        // names ending in switch2, which are listed under the panel's path further down.
        for (const char* name : {"btn_reverb_switch", "btn_limiter_switch", "btn_tremolo_switch", "btn_action_switch",
                                 "btn_wah_switch"})
            rows.push_back({"main/effects/effects-list", name, Kind::kButton, false, 2, {}, {}});
        // Holds the widget names of one effects panel, sorted by how they are to be listed. The
        // names are spelled out because no single pattern yields them: the reverb panel closes
        // with btn_reverb_exit, the wahwah panel with wah_exit, and wah_mix is a slider without
        // the word in its name.
        struct PanelRows {
            const char* section;
            // The list a name stands in decides its row: sliders become kSlider with a count of 0,
            // switches kButton with a count of 2, and buttons kButton with a count of 0. A slider
            // put among the buttons would no longer be found as a slider.
            std::vector<const char*> sliders, switches, buttons;
        };
        // The temporary vector lives until the loop ends, so panel may refer into it. The first
        // entry, tremolo, gives two sliders, two switches and two buttons, hence six rows; the
        // five panels together give 30.
        for (const PanelRows& panel : std::vector<PanelRows>{
                 {"tremolo", {"tremolo_depth_slider", "tremolo_speed_slider"},
                  {"tremolo_mono_switch", "btn_tremolo_switch2"}, {"btn_tremolo_sync", "btn_tremolo_exit"}},
                 {"limiter", {"limiter_sharpness_slider", "limiter_threshold_slider", "limiter_gain_slider"},
                  {"btn_limiter_switch2"}, {"btn_limiter_exit"}},
                 {"reverb", {"reverb_weight_slider", "reverb_duration_slider", "reverb_dim_slider"},
                  {"btn_reverb_switch2"}, {"btn_reverb_presets", "btn_reverb_exit"}},
                 {"action_noises", {"key_noise_slider", "pedal_noise_slider", "damper_noise_slider", "mute_slider"},
                  {"btn_action_noises_switch2"}, {"btn_action_noises_exit"}},
                 {"wahwah", {"wah_slider", "wah_sensitivity", "wah_mix", "wah_lfo_rate", "wah_depth"}, {"wah_switch2"},
                  {"wah_exit"}}}) {
            // The section name becomes the last step of the path, so it must be spelled like the
            // section rows added for main/effects above: action_noises, for instance, and not the
            // shorter action used in btn_action.
            const std::string parent = std::string("main/effects/") + panel.section;
            for (const char* name : panel.sliders) rows.push_back({parent, name, Kind::kSlider, false, 0, {}, {}});
            for (const char* name : panel.switches) rows.push_back({parent, name, Kind::kButton, false, 2, {}, {}});
            for (const char* name : panel.buttons) rows.push_back({parent, name, Kind::kButton, false, 0, {}, {}});
        }
        // Picks the panel by the first letter after btn_, at index 4: t in btn_tremolo_sync leads
        // to tremolo/, and anything else, here the r of btn_reverb_presets, to reverb/. A button
        // of a third panel would need a new case, or its text would be listed under reverb.
        for (const char* name : {"btn_tremolo_sync", "btn_reverb_presets"})
            rows.push_back({std::string("main/effects/") + (name[4] == 't' ? "tremolo/" : "reverb/") + name,
                            "button_text", Kind::kSection, false, 0, {}, {}});
        // The texts of the list's five plain buttons. The names must stay the same as in the loop
        // that adds those buttons, since each is a step of the path here; their _switch partners
        // get no button_text row.
        for (const char* name : {"btn_reverb", "btn_limiter", "btn_tremolo", "btn_action", "btn_wah"})
            rows.push_back({std::string("main/effects/effects-list/") + name, "button_text", Kind::kSection, false, 0,
                            {}, {}});
        // The equaliser and velocity page: its three buttons, the two views
        // (the velocity view with a picture per map) and their graph areas.
        for (const char* name : {"btn_eq", "btn_vel", "btn_reset"})
            rows.push_back({"main/graphic", name, Kind::kButton, false, 0, {}, {}});
        // The two views are written as separate rows because their state counts differ: 0 here, 3
        // for velocity. Both are also steps in the paths of the graph areas below.
        rows.push_back({"main/graphic", "equalizer", Kind::kSection, false, 0, {"background"}, {}});
        rows.push_back({"main/graphic", "velocity", Kind::kSection, false, 3, {"background"}, {}});
        // The same name is listed twice under different parents. Each view needs its own
        // graph_area row, because a row under equalizer does not match a lookup from velocity.
        for (const char* view : {"main/graphic/equalizer", "main/graphic/velocity"})
            rows.push_back({view, "graph_area", Kind::kSection, false, 0, {}, {}});
        return rows;
    }();
    // A reference to the one shared table, which stays valid until the program's statics are
    // destroyed, so callers may keep it or pointers to its rows.
    return table;
}

// Tells whether some row agrees with the query in all four values: parent, name, kind and
// recursive flag. Letter case is ignored in the two strings, so Main/Output finds main/output, but
// they must match over their whole length. The state count and the two name lists play no part in
// the answer.
bool isLookupListed(const std::string& parent, const std::string& name, XUIElement::Kind kind, bool recursive) {
    // A plain scan from the first row that stops at the first match, so a row listed twice does no
    // harm here. The flag has to agree exactly: main with graphic is listed as recursive, so the
    // same query with recursive false runs through to the end.
    for (const Lookup& row : layoutLookups())
        if (juce::String(row.parent).equalsIgnoreCase(juce::String(parent)) &&
            juce::String(row.name).equalsIgnoreCase(juce::String(name)) && row.kind == kind &&
            row.recursive == recursive)
            return true;
    // Reached when no single row agrees in all four values. Partial matches do not add up: one row
    // with the right name and another with the right kind still give false.
    return false;
}

}  // namespace qndl::test

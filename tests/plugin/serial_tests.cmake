# Read by ctest after the discovered plug-in tests: the tests that need the
# display's keyboard focus run alone, since a window that another test
# process opens at the same time on the shared display would take it.
set_tests_properties(plugin.PluginEditorFocus.TheEditorTakesTheKeyboardFocusWhenShownAndOnAClick
                     PROPERTIES RUN_SERIAL TRUE)
set_tests_properties(plugin.PluginEditorFocus.TheCommandKeysWorkWhenTheWindowAroundTheEditorTookTheFocus
                     PROPERTIES RUN_SERIAL TRUE)

# Read by ctest after the discovered GUI tests: the tests that need the
# display's keyboard focus run alone, since a window that another test
# process opens at the same time on the shared display would take it.
set_tests_properties(gui.HolderTest.FocusReturnsToItsEarlierOwnerUnlessItDied PROPERTIES RUN_SERIAL TRUE)

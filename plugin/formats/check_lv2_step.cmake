# SPDX-License-Identifier: GPL-3.0-or-later
# Run after the LV2 build step (cmake -DHELPER_HOME=... -DBUNDLE=... -P):
# fails the build when the step's instance did not keep its files in the
# helper's home of the build tree, or when the manifest lacks the programs.
set(prefs "${HELPER_HOME}/.config/Quendal/Sonavire36 LUMO.prefs")
if(NOT EXISTS "${prefs}")
  message(FATAL_ERROR "The LV2 build step left no preferences in ${HELPER_HOME}: it wrote them elsewhere")
endif()
file(READ "${BUNDLE}/manifest.ttl" manifest)
if(manifest MATCHES "rdfs:label \"Program1\"")
  message(FATAL_ERROR "The LV2 manifest lists placeholder programs: the build step had no resource store")
endif()

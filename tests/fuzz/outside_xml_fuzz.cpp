// SPDX-License-Identifier: GPL-3.0-or-later
// The road of every outside XML document (preferences, key mappings and
// filters stored in them, layout texts): whatever the bytes, the check and
// JUCE's reader behind it return (no crash, no endless loop, no deep
// recursion), JUCE reads nothing the check refuses, and a document JUCE
// reads comes back through the road from JUCE's own text of it. Seeds: a preferences file the
// preferences write.
#include "bas/xml_check.h"
#include "presets/outside_xml.h"
#include "presets/preferences.h"
#include "tests/fuzz/fuzz_seeds.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string folder = qndl::fuzz::seedFolder();
    if (folder.empty()) return 0;
    ::setenv("LUMO_USER_CONFIG_DIR", folder.c_str(), 1);
    qndl::Preferences* p = qndl::Preferences::acquire();
    p->getProperties().setValue("voices", 64);
    p->getProperties().setValue("lastPreset", juce::String::fromUTF8("Fl\xC3\xBCgel <&> \"b\""));
    juce::XmlElement keys("KEYMAPPINGS");
    keys.createNewChildElement("MAPPING")->setAttribute("key", "ctrl + Z");
    p->getProperties().setValue("keyMappings", &keys);
    (void)p->save();
    p->release();
    ::rename((qndl::Preferences::filePath()).c_str(), (folder + "/preferences.xml").c_str());
    ::rmdir((folder + "/" + qndl::kPreferencesFolderName).c_str());
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const qndl::XmlLimits limits{1u << 20, 64};
    const bool passes = qndl::checkXmlDocument(bytes, limits);
    std::string why;
    const std::unique_ptr<juce::XmlElement> root = qndl::parseOutsideXml(bytes, limits, &why);
    // JUCE sees nothing the check refuses. It may refuse more (names of
    // other than ASCII letters, digits and "_-:."), a read failure as any.
    if (root != nullptr && !passes) std::abort();
    if (root != nullptr) {
        const juce::String again = root->toString();
        std::string reason;
        if (qndl::parseOutsideXmlText(again, limits, &reason) == nullptr) {
            std::fprintf(stderr, "JUCE's own text of a document does not pass: %s\n%s\n", reason.c_str(),
                         again.toRawUTF8());
            std::abort();
        }
    }
    return 0;
}

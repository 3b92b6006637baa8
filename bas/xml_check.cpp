// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/xml_check.h"

#include "bas/utf8_text.h"

#include <expat.h>

#include <climits>
#include <memory>

namespace qndl {

namespace {

// Runs a document through expat without building a tree, to tell whether it is well-formed and
// within the limits. The outside-text check comes first; then the handlers share one Walk, passed
// as user data, where an objection is recorded before the parser is stopped. That record is read
// ahead of the parser's status, because a stop also makes the parse fail and its error text would
// hide the real reason.
struct Walk {
    XML_Parser parser = nullptr;
    int depth = 0;
    int maxDepth = 0;
    const char* refusal = nullptr;

    void refuse(const char* why) {
        // Expat may still deliver a callback after a stop, so the first reason is kept.
        if (refusal == nullptr) refusal = why;
        XML_StopParser(parser, XML_FALSE);
    }
};

Walk& walkOf(void* data) { return *static_cast<Walk*>(data); }

void XMLCALL startElement(void* data, const XML_Char*, const XML_Char**) {
    Walk& walk = walkOf(data);
    // Depth counts the open elements: with a limit of 2, a child of the root passes and a
    // grandchild, at depth 3, is refused.
    if (++walk.depth > walk.maxDepth) walk.refuse("nested too deep");
}

void XMLCALL endElement(void* data, const XML_Char*) { --walkOf(data).depth; }

void XMLCALL startDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    walkOf(data).refuse("declares a DOCTYPE");
}

void XMLCALL instruction(void* data, const XML_Char*, const XML_Char*) {
    walkOf(data).refuse("holds a processing instruction");
}

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// Returns false so that a caller can give the reason and leave in one statement; a null reason is
// accepted.
bool fail(std::string* reason, const std::string& text) {
    if (reason != nullptr) *reason = text;
    return false;
}

}  // namespace

bool checkXmlDocument(std::string_view bytes, const XmlLimits& limits, std::string* reason) {
    const TextProblem problem = checkOutsideText(bytes, limits.maxBytes);
    if (problem != TextProblem::none) return fail(reason, describeTextProblem(problem));
    // XML_Parse takes its length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return fail(reason, "too large");
    // The bytes are UTF-8 whatever the document declares.
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate("UTF-8"));
    if (parser == nullptr) return fail(reason, "out of memory");
    Walk walk;
    walk.parser = parser.get();
    walk.maxDepth = limits.maxDepth;
    XML_SetUserData(parser.get(), &walk);
    XML_SetElementHandler(parser.get(), startElement, endElement);
    XML_SetStartDoctypeDeclHandler(parser.get(), startDoctype);
    XML_SetProcessingInstructionHandler(parser.get(), instruction);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    // The final flag makes expat report an element left open, or a document without any, as an
    // error.
    const XML_Status status = XML_Parse(parser.get(), bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
    if (walk.refusal != nullptr) return fail(reason, walk.refusal);
    if (status != XML_STATUS_OK) {
        const unsigned long line = XML_GetCurrentLineNumber(parser.get());
        return fail(reason, std::string("not well-formed XML (") + XML_ErrorString(XML_GetErrorCode(parser.get())) +
                                ", line " + std::to_string(line) + ")");
    }
    return true;
}

}  // namespace qndl

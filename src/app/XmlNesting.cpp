// The walk mirrors the parser's own grammar step by step and uses the parser's own lexical
// helpers (white space, names, text with entities and multi-byte characters, comparisons), so
// that it sees every '<' and every end tag exactly where the parser would: a walk that read a
// character differently could be led to count an end tag the parser never sees. It ends where
// the parser would stop with an error, since the parser builds nothing beyond that point.
#include "XmlNesting.h"

#include <string>
#include <vector>

namespace {

// Derived only to reach the parser's protected static helpers; never instantiated.
class NestingWalk : public TiXmlBase {
public:
    NestingWalk() = delete;

    static size_t Find(const char* start, TiXmlEncoding encoding, int maxDepth) {
        const char* p = start;
        if (encoding == TIXML_ENCODING_UNKNOWN && HasUtf8Mark(p)) encoding = TIXML_ENCODING_UTF8;
        std::vector<std::string> open;  // names of the elements the parser is inside
        p = SkipWhiteSpace(p, encoding);
        while (p && *p) {
            if (!open.empty() && StringEqual(p, "</", false, encoding)) {
                p = EndTag(p, open.back(), encoding);
                open.pop_back();
                if (p) p = SkipWhiteSpace(p, encoding);
                continue;
            }
            if (!open.empty() && *p != '<') {
                p = Text(p, encoding);
                if (p) p = SkipWhiteSpace(p, encoding);
                continue;
            }
            if (*p != '<') break;  // text outside every element ends the document
            const char* nodeStart = p;
            switch (Identify(p, encoding)) {
                case Node::kDeclaration: {
                    std::string declared;
                    p = Declaration(p, encoding, &declared);
                    if (open.empty() && encoding == TIXML_ENCODING_UNKNOWN) encoding = DeclaredEncoding(declared);
                    break;
                }
                case Node::kComment:
                    p = SkipPast(p + 4, "-->", encoding);
                    break;
                case Node::kCdata:
                    p = SkipPast(p + 9, "]]>", encoding);
                    break;
                case Node::kUnknown:
                    p = Unknown(p, encoding);
                    break;
                case Node::kElement: {
                    // The parser keeps an element even when its tag turns out broken.
                    if (static_cast<int>(open.size()) >= maxDepth) return static_cast<size_t>(nodeStart - start);
                    std::string name;
                    bool hasContent = false;
                    p = StartTag(p, encoding, &name, &hasContent);
                    if (p && hasContent) open.push_back(name);
                    break;
                }
            }
            if (p) p = SkipWhiteSpace(p, encoding);
        }
        return kNestingWithinLimit;
    }

private:
    enum class Node { kDeclaration, kComment, kCdata, kUnknown, kElement };

    static bool HasUtf8Mark(const char* p) {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        return u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF;
    }

    static TiXmlEncoding DeclaredEncoding(const std::string& declared) {
        if (declared.empty() || StringEqual(declared.c_str(), "UTF-8", true, TIXML_ENCODING_UNKNOWN) ||
            StringEqual(declared.c_str(), "UTF8", true, TIXML_ENCODING_UNKNOWN)) {
            return TIXML_ENCODING_UTF8;
        }
        return TIXML_ENCODING_LEGACY;
    }

    static Node Identify(const char* p, TiXmlEncoding encoding) {
        if (StringEqual(p, "<?xml", true, encoding)) return Node::kDeclaration;
        if (StringEqual(p, "<!--", false, encoding)) return Node::kComment;
        if (StringEqual(p, "<![CDATA[", false, encoding)) return Node::kCdata;
        if (StringEqual(p, "<!", false, encoding)) return Node::kUnknown;
        if (IsAlpha(static_cast<unsigned char>(p[1]), encoding) || p[1] == '_') return Node::kElement;
        return Node::kUnknown;
    }

    // Past the terminator, or the end of the text when there is none (the parser's comment and
    // character-data readers stop there without an error).
    static const char* SkipPast(const char* p, const char* terminator, TiXmlEncoding encoding) {
        while (*p && !StringEqual(p, terminator, false, encoding)) ++p;
        return *p ? p + std::char_traits<char>::length(terminator) : p;
    }

    static const char* Unknown(const char* p, TiXmlEncoding encoding) {
        p = SkipWhiteSpace(p, encoding) + 1;
        while (*p && *p != '>') ++p;
        return *p ? p + 1 : p;
    }

    static const char* Text(const char* p, TiXmlEncoding encoding) {
        std::string ignored;
        p = ReadText(p, &ignored, true, "<", false, encoding);
        return p && *p ? p - 1 : nullptr;
    }

    // Null where the parser fails on the attribute.
    static const char* Attribute(const char* p, TiXmlEncoding encoding, std::string* name, std::string* value) {
        p = SkipWhiteSpace(p, encoding);
        if (!p || !*p) return nullptr;
        p = ReadName(p, name, encoding);
        if (!p || !*p) return nullptr;
        p = SkipWhiteSpace(p, encoding);
        if (!p || *p != '=') return nullptr;
        p = SkipWhiteSpace(p + 1, encoding);
        if (!p || !*p) return nullptr;
        if (*p == '\'' || *p == '"') {
            const char end[] = {*p, '\0'};
            return ReadText(p + 1, value, false, end, false, encoding);
        }
        value->clear();
        while (*p && !IsWhiteSpace(*p) && *p != '/' && *p != '>') {
            if (*p == '\'' || *p == '"') return nullptr;
            *value += *p++;
        }
        return p;
    }

    static const char* Declaration(const char* p, TiXmlEncoding encoding, std::string* declared) {
        p = SkipWhiteSpace(p, encoding) + 5;
        while (p && *p) {
            if (*p == '>') return p + 1;
            p = SkipWhiteSpace(p, encoding);
            if (!p || !*p) break;
            if (StringEqual(p, "version", true, encoding) || StringEqual(p, "encoding", true, encoding) ||
                StringEqual(p, "standalone", true, encoding)) {
                std::string name, value;
                p = Attribute(p, encoding, &name, &value);
                if (!name.empty() && StringEqual(name.c_str(), "encoding", true, encoding)) *declared = value;
            } else {
                while (p && *p && *p != '>' && !IsWhiteSpace(*p)) ++p;
            }
        }
        return nullptr;
    }

    // Past the start tag's '>' (hasContent) or "/>", or null where the parser fails.
    static const char* StartTag(const char* p, TiXmlEncoding encoding, std::string* name, bool* hasContent) {
        p = SkipWhiteSpace(SkipWhiteSpace(p, encoding) + 1, encoding);
        p = p ? ReadName(p, name, encoding) : nullptr;
        std::vector<std::string> attributeNames;
        while (p && *p) {
            p = SkipWhiteSpace(p, encoding);
            if (!p || !*p) return nullptr;
            if (*p == '/') return p[1] == '>' ? p + 2 : nullptr;
            if (*p == '>') {
                *hasContent = true;
                return p + 1;
            }
            std::string attributeName, value;
            p = Attribute(p, encoding, &attributeName, &value);
            if (!p || !*p) return nullptr;
            for (const std::string& seen : attributeNames) {
                if (seen == attributeName) return nullptr;
            }
            attributeNames.push_back(attributeName);
        }
        return nullptr;
    }

    // Past "</name>", or null where the parser fails on a missing or different end tag.
    static const char* EndTag(const char* p, const std::string& name, TiXmlEncoding encoding) {
        std::string endTag = "</" + name;
        if (!StringEqual(p, endTag.c_str(), false, encoding)) return nullptr;
        p = SkipWhiteSpace(p + endTag.size(), encoding);
        return p && *p == '>' ? p + 1 : nullptr;
    }
};

}  // namespace

size_t FindTooDeepElement(const char* text, TiXmlEncoding encoding, int maxDepth) {
    return NestingWalk::Find(text, encoding, maxDepth);
}

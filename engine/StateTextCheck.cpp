/*
 * Decides whether a saved state's text may go to an XML reader, accepting a small subset of XML
 * and building nothing from it. checkStateText bounds the size and checks the UTF-8, then Scanner
 * walks the bytes once, through declaration, comments, root element and trailing comments to the
 * end. Its methods share one cursor, pos, and move it past what they accept; the first failure
 * ends the scan. Names are views into the caller's text, which has to stay in place until the scan
 * returns.
 */
#include "StateTextCheck.h"

#include "Utf8.h"

#include <set>
#include <string_view>
#include <vector>

namespace orvante
{
namespace
{
using Limits = StateTextLimits;

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// ASCII only, so a name with any other letter is refused even though its UTF-8 is valid. The colon
// counts as a start character, so readName returns a prefixed name such as "base64:x" whole and
// isBinaryForm can see the prefix.
bool isNameStart (char c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool isNameChar (char c) noexcept
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool isValidUtf8 (const unsigned char* bytes, size_t size) noexcept
{
    for (size_t i = 0; i < size;)
    {
        // A length of 0 has to end the loop: added to i, it would keep the loop on the same byte
        // for ever.
        const auto length = utf8SequenceLength (bytes + i, size - i);

        if (length == 0)
            return false;

        i += length;
    }

    return true;
}

// A recursive-descent reader would recurse once per level too: the open elements are kept on a stack of
// their own instead.
class Scanner final
{
public:
    Scanner (const char* textToScan, size_t sizeToScan)
        : text (textToScan, sizeToScan)
    {
    }

    juce::Result scan()
    {
        // "<?xml" counts as a declaration only before white space or "?". Something like
        // "<?xml-stylesheet" goes on to readStartTag instead, which finds no name after the "<"
        // and refuses it.
        if (startsWith ("<?xml") && pos + 5 < text.size() &&
            (isSpace (text[pos + 5]) || text[pos + 5] == '?'))
            if (!skipDeclaration())
                return fail ("the XML declaration is not closed or holds more than plain text");

        if (!skipMisc())
            return fail ("an unclosed comment before the root element");

        // "</" is ruled out here because readElements looks up the innermost open element for an
        // end tag, and none is open yet. "<!" rules out a DOCTYPE, so the text cannot declare
        // entities of its own.
        if (pos >= text.size() || text[pos] != '<' || startsWith ("</") || startsWith ("<!"))
            return fail ("no root element");

        if (auto result = readElements(); result.failed())
            return result;

        if (!skipMisc() || pos != text.size())
            return fail ("more than white space and comments after the root element");

        return juce::Result::ok();
    }

private:
    juce::Result fail (const char* reason) const
    {
        // The offset is where the cursor stood when the check failed, counted from 0; it can lie
        // just past the name or reference that caused the failure.
        return juce::Result::fail (juce::String (reason) + " (at byte " + juce::String ((juce::int64) pos) +
                                   ")");
    }

    bool startsWith (std::string_view prefix) const noexcept
    {
        // compare throws when pos lies beyond the end, which in a noexcept function ends the
        // process, so pos must never exceed text.size(). At the end itself, or with too few bytes
        // left, the prefix is simply unequal.
        return text.compare (pos, prefix.size(), prefix) == 0;
    }

    void skipSpace() noexcept
    {
        while (pos < text.size() && isSpace (text[pos]))
            ++pos;
    }

    // Moves past the next occurrence of the terminator; false when there is none.
    bool skipPast (std::string_view terminator) noexcept
    {
        const auto found = text.find (terminator, pos);

        if (found == std::string_view::npos)
            return false;

        pos = found + terminator.size();
        return true;
    }

    bool skipDeclaration() noexcept
    {
        pos += 5;

        for (; pos + 1 < text.size(); ++pos)
        {
            if (text[pos] == '?' && text[pos + 1] == '>')
            {
                pos += 2;
                return true;
            }

            const auto c = text[pos];

            // Refuses bytes from 0x80 up whether char is signed or not: signed, they are negative
            // and so below 0x20; unsigned, they are above 0x7e.
            if (!isSpace (c) && (c < 0x20 || c > 0x7e))
                return false;
        }

        return false;
    }

    // White space and comments, outside the root element.
    bool skipMisc() noexcept
    {
        for (;;)
        {
            skipSpace();

            if (!startsWith ("<!--"))
                return true;

            // Steps over the whole opener before the search, so that its own dashes cannot serve
            // as the end: "<!-->" is still an open comment.
            pos += 4;

            if (!skipPast ("-->"))
                return false;
        }
    }

    std::string_view readName() noexcept
    {
        const auto start = pos;

        if (pos < text.size() && isNameStart (text[pos]))
            while (++pos < text.size() && isNameChar (text[pos]))
            {
            }

        return text.substr (start, pos - start);
    }

    // "&amp;" and its four siblings, or a character reference to a character that UTF-8 can carry (the
    // framework turns any number into a character, and one above U+10FFFF or a surrogate into bytes that
    // are not UTF-8).
    bool readReference() noexcept
    {
        ++pos;

        for (const auto* name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWith (name))
            {
                pos += std::string_view (name).size();
                return true;
            }
        }

        if (!startsWith ("#"))
            return false;

        ++pos;
        const auto hex = startsWith ("x");
        pos += hex ? 1 : 0;
        juce::uint32 code = 0;
        int digits = 0;

        // Builds the number digit by digit: "&#65;" gives 6, then 6 * 10 + 5 = 65. At most 6
        // hexadecimal or 7 decimal digits are taken, leading zeros included, so code stays at or
        // below 0xffffff and cannot overflow before the range test that follows.
        for (; pos < text.size() && text[pos] != ';'; ++pos, ++digits)
        {
            const auto value =
                juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[pos]);

            if (value < 0 || (!hex && value > 9) || digits >= (hex ? 6 : 7))
                return false;

            code = code * (hex ? 16u : 10u) + (juce::uint32) value;
        }

        if (pos >= text.size() || digits == 0 || code == 0 || code > 0x10ffff ||
            (code >= 0xd800 && code <= 0xdfff))
            return false;

        ++pos;
        return true;
    }

    bool readAttributeValue() noexcept
    {
        // The caller has already seen the opening quote, so this read is in range. Only the same
        // kind of quote closes the value; the other kind is plain text within it.
        const auto quote = text[pos++];

        while (pos < text.size() && text[pos] != quote)
        {
            if (text[pos] == '<')
                return false;

            if (text[pos] == '&')
            {
                if (!readReference())
                    return false;
            }
            else
            {
                ++pos;
            }
        }

        if (pos >= text.size())
            return false;

        ++pos;
        return true;
    }

    // The framework restores an attribute "base64:name" as binary data, allocating first whatever size the
    // value's leading number says (a negative one wraps to nearly 2^64 bytes). The plug-in never writes one.
    static bool isBinaryForm (std::string_view attribute) noexcept
    {
        constexpr std::string_view binaryPrefix = "base64:";
        return attribute.compare (0, binaryPrefix.size(), binaryPrefix) == 0;
    }

    // From the "<" of a start tag to the end of its "/>" or ">". Sets selfClosing.
    juce::Result readStartTag (std::string_view& name, bool& selfClosing)
    {
        ++pos;
        name = readName();

        if (name.empty())
            return fail ("an element without a name");

        if (++numElements > Limits::maximumElements)
            return fail ("too many elements");

        std::set<std::string_view> properties;

        for (;;)
        {
            // Remembers the position to tell whether white space was skipped. In b="1"c="2" the
            // second attribute starts right at the cursor, so the tag is refused. The two tag
            // endings are tested first because they need no space before them.
            const auto before = pos;
            skipSpace();

            if (startsWith ("/>"))
            {
                pos += 2;
                selfClosing = true;
                return juce::Result::ok();
            }

            if (startsWith (">"))
            {
                ++pos;
                selfClosing = false;
                return juce::Result::ok();
            }

            if (pos == before)
                return fail (
                    "no white space before an attribute, or a character that does not belong in a tag");

            const auto attribute = readName();

            if (attribute.empty())
                return fail ("a character that does not belong in a tag");

            if (isBinaryForm (attribute))
                return fail ("an attribute in the framework's binary form (base64:)");

            if (!properties.insert (attribute).second)
                return fail ("an attribute that appears twice");

            if (properties.size() > (size_t) Limits::maximumAttributesPerElement)
                return fail ("too many attributes in one element");

            skipSpace();

            if (!startsWith ("="))
                return fail ("an attribute without a value");

            ++pos;
            skipSpace();

            if (!startsWith ("\"") && !startsWith ("'"))
                return fail ("an attribute value without quotes");

            if (!readAttributeValue())
                return fail ("an attribute value that is not closed or holds a bad character or reference");
        }
    }

    juce::Result readEndTag (std::string_view expected)
    {
        pos += 2;

        // A space after "</" makes readName return an empty name, which never matches, since
        // readStartTag refuses elements without one. White space after the name is allowed.
        if (readName() != expected)
            return fail ("an end tag that does not match its start tag");

        skipSpace();

        if (!startsWith (">"))
            return fail ("an end tag that is not closed");

        ++pos;
        return juce::Result::ok();
    }

    // The root element and everything inside it.
    juce::Result readElements()
    {
        std::vector<std::string_view> open;

        for (;;)
        {
            // A lone "<" also begins end tags, comments and CDATA sections, so it has to be tested
            // after them. The stack is never empty when an end tag is met: scan keeps one from
            // coming first, and the loop returns as soon as the stack empties.
            if (startsWith ("</"))
            {
                if (auto result = readEndTag (open.back()); result.failed())
                    return result;

                open.pop_back();
            }
            else if (startsWith ("<!--"))
            {
                pos += 4;

                if (!skipPast ("-->"))
                    return fail ("an unclosed comment");
            }
            else if (startsWith ("<![CDATA["))
            {
                pos += 9;

                if (!skipPast ("]]>"))
                    return fail ("an unclosed CDATA section");
            }
            else if (startsWith ("<"))
            {
                std::string_view name;
                bool selfClosing = false;

                if (auto result = readStartTag (name, selfClosing); result.failed())
                    return result;

                if (!selfClosing)
                {
                    if (open.size() >= (size_t) Limits::maximumDepth)
                        return fail ("elements nested too deeply");

                    open.push_back (name);
                }
            }
            else if (startsWith ("&"))
            {
                if (!readReference())
                    return fail ("an unknown entity or a bad character reference");
            }
            else if (pos >= text.size())
            {
                return fail ("an element that is not closed");
            }
            else
            {
                ++pos;
            }

            // Empty means that the root has just closed. For a root a holding a self-closing b, a
            // is pushed, b never is, and the end tag of a pops the last entry. A self-closing root
            // leaves the stack empty on the first pass.
            if (open.empty())
                return juce::Result::ok();
        }
    }

    std::string_view text;
    size_t pos = 0;
    int numElements = 0;
};
} // namespace

juce::Result checkStateText (const char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return juce::Result::fail ("no text");

    // Tested before the passes over the text, so their work is bounded by maximumBytes whatever
    // size the caller hands in.
    if (size > Limits::maximumBytes)
        return juce::Result::fail ("the text is larger than " +
                                   juce::String ((juce::int64) Limits::maximumBytes) + " bytes");

    if (!isValidUtf8 (reinterpret_cast<const unsigned char*> (text), size))
        return juce::Result::fail ("the text is not valid UTF-8, or holds a NUL byte");

    return Scanner (text, size).scan();
}
} // namespace orvante

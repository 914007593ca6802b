/*
 * Runs a table of XML texts through orvante::checkStateText and compares each verdict with the one
 * its row names. The table is built at run time, with small helpers that write texts exactly at a
 * limit or one step past it. Each row becomes a separate test named after the row, so a failure
 * points at one text. A refused row also fixes words of the error message, so a text turned down
 * for the wrong reason fails as well.
 */
#include "engine/StateTextCheck.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace
{
struct TextCase
{
    // Shown in failure output and, with its punctuation replaced, used as the test's name, so it
    // has to differ from the other rows even after that replacement.
    const char* name;
    // Carries its own length, because one text holds a NUL byte and others are put together by the
    // helpers.
    std::string text;
    const char* refusal; // nullptr: accepted
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase; without it a failure would print the raw bytes of the struct.
void PrintTo (const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string repeated (const std::string& part, int count)
{
    std::string text;

    for (int i = 0; i < count; ++i)
        text += part;

    return text;
}

// The start tags all come before the end tags, so with a depth of 2 the second element sits inside
// the first and both are open in the middle of the text.
std::string nested (int depth)
{
    return repeated ("<a>", depth) + repeated ("</a>", depth);
}

// Numbers the names so that none repeats: a duplicate is refused for a different reason and would
// hide the limit. A count of 256 runs from a0 to a255.
std::string withAttributes (int count)
{
    std::string text = "<P";

    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string (i) + "=\"\"";

    return text + "/>";
}

// Holds no element by itself, which the row with the declaration alone relies on; the space at the
// end separates it from the root element in the first row.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// The limits are tested in pairs: 64 and 65 levels, 4096 and 4097 elements, 256 and 257
// attributes. The root counts as an element, so 4095 children make 4096. The oversized text is
// 65536 letters plus 9 bytes of tag, 65545 in total.
std::vector<TextCase> cases()
{
    // The literal of the hanging state is split between its two question marks, because together
    // with the bracket after them they could be read as a trigraph.
    return {
        { "the plug-in's own state",
          declaration +
              "<PARAMETERS transientThresholdDb=\"6.0\" upwardCompThresholdDb=\"-36.0\" "
              "referenceDb=\"-31.0\"><PARAM id=\"bigBracketWidth\" value=\"4.0\"/><PARAM id=\"push\" "
              "value=\"4.0\"/></PARAMETERS>",
          nullptr },
        { "no declaration", "<P/>", nullptr },
        { "comments and white space around and inside", "<!-- a -->\r\n<P>\t<!-- b --></P>\n<!--c-->",
          nullptr },
        { "text and CDATA inside", "<P>some text<![CDATA[<raw> & ]]> &amp; more</P>", nullptr },
        { "predefined entities and character references",
          "<P a=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x10FFFF;&#1114111;\" b='\"'/>", nullptr },
        { "space around the equals sign", "<P a = \"1\"\n b\t=\t'2'/>", nullptr },
        { "non-ASCII text in values", "<P a=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5\"/>", nullptr },
        { "64 levels", nested (64), nullptr },
        { "4096 elements", "<P>" + repeated ("<a/>", 4095) + "</P>", nullptr },
        { "256 attributes", withAttributes (256), nullptr },

        // The framework's reader never returned on a processing instruction inside an element followed by
        // text: it rolls back to before the instruction and skips it again, for ever.
        { "the state that hung the reader",
          "<P> <?"
          "?>E",
          "an element without a name" },
        { "processing instruction inside", "<P><?x y?>text</P>", "an element without a name" },
        { "processing instruction before the root", "<?x?><P/>", "an element without a name" },
        { "declaration not at the start", " <?xml version=\"1.0\"?><P/>", "an element without a name" },
        { "document type with entities",
          "<!DOCTYPE P [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><P x=\"&b;\"/>", "no root element" },
        { "unknown entity", "<P a=\"&nbsp;\"/>", "bad character or reference" },
        { "unknown entity in text", "<P>&b;</P>", "unknown entity" },
        // A hexadecimal reference cut off by the end took the reader past the end of the text.
        { "character reference cut off", "<P a=\"&#x", "bad character or reference" },
        { "character reference beyond U+10FFFF", "<P a=\"&#x110000;\"/>", "bad character or reference" },
        { "character reference to a surrogate", "<P a=\"&#xD800;\"/>", "bad character or reference" },
        { "character reference to NUL", "<P a=\"&#0;\"/>", "bad character or reference" },
        { "decimal reference with a letter", "<P a=\"&#1a;\"/>", "bad character or reference" },
        { "upper-case X", "<P a=\"&#X41;\"/>", "bad character or reference" },
        { "NUL byte", std::string ("<P a=\"x\0\"/>", 10), "not valid UTF-8, or holds a NUL byte" },
        // A lead byte at the end took the reader past the end of the text.
        { "lead byte at the end", "<PARAMETERS>\xf0", "not valid UTF-8" },
        { "stray continuation byte", "<P a=\"\x80\"/>", "not valid UTF-8" },
        { "overlong form", "<P a=\"\xc0\xaf\"/>", "not valid UTF-8" },
        { "encoded surrogate", "<P a=\"\xed\xa0\x80\"/>", "not valid UTF-8" },
        { "beyond U+10FFFF", "<P a=\"\xf4\x90\x80\x80\"/>", "not valid UTF-8" },
        { "65 levels", nested (65), "nested too deeply" },
        { "nine thousand levels", nested (9000), "nested too deeply" },
        { "4097 elements", "<P>" + repeated ("<a/>", 4096) + "</P>", "too many elements" },
        { "257 attributes", withAttributes (257), "too many attributes" },
        { "larger than 64 KiB", "<P a=\"" + std::string (65536, 'x') + "\"/>", "larger than 65536 bytes" },
        { "duplicate attribute", "<P a=\"1\" a=\"2\"/>", "appears twice" },
        // Found by fuzzing: the framework allocates the size that a binary attribute's value claims, here
        // -42 bytes (nearly 2^64).
        { "binary attribute with a negative size", "<P base64:a=\"-42.5\"/>", "binary form" },
        { "binary attribute with a size of 2 GB", "<P base64:a=\"2000000000.AAAA\"/>", "binary form" },
        { "binary attribute that would be valid", "<P base64:data=\"3.AAAA\" other=\"1\"/>", "binary form" },
        { "end tag that does not match", "<P><Q></P></Q>", "does not match" },
        { "element not closed", "<P><Q/>", "not closed" },
        { "something after the root", "<P/>junk", "after the root element" },
        { "second root", "<P/><Q/>", "after the root element" },
        { "less-than sign in a value", "<P a=\"<\"/>", "bad character or reference" },
        { "value without quotes", "<P a=1/>", "without quotes" },
        { "attribute without a value", "<P a/>", "without a value" },
        { "no space between attributes", "<P a=\"1\"b=\"2\"/>", "no white space before an attribute" },
        { "non-ASCII name", "<P\xc3\xa9/>", "does not belong in a tag" },
        { "space after the less-than sign", "< P/>", "an element without a name" },
        { "comment not closed", "<P><!-- </P>", "unclosed comment" },
        { "CDATA not closed", "<P><![CDATA[ </P>", "unclosed CDATA" },
        { "end tag first", "</P>", "no root element" },
        { "declaration only", declaration, "no root element" },
        { "empty", "", "no text" },
    };
}
} // namespace

class StateTextCheck : public testing::TestWithParam<TextCase>
{
};

TEST_P (StateTextCheck, AcceptsOnlyAPlainSubsetOfXml)
{
    const auto& c = GetParam();
    // Passes the size explicitly, so that the bytes from an embedded NUL onwards reach the check
    // too.
    const auto result = orvante::checkStateText (c.text.data(), c.text.size());

    // The null test has to come first, since the other branch searches the message for refusal.
    if (c.refusal == nullptr)
    {
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    }
    else
    {
        EXPECT_TRUE (result.failed());
        // A failed result alone would not show which rule refused the text, so the message is
        // matched as well, and printed when it differs.
        EXPECT_TRUE (result.getErrorMessage().contains (c.refusal)) << result.getErrorMessage();
    }
}

INSTANTIATE_TEST_SUITE_P (Texts, StateTextCheck, testing::ValuesIn (cases()),
                          [] (const testing::TestParamInfo<TextCase>& param)
                          {
                              std::string name;

                              // GoogleTest takes only letters, digits and underscores in these
                              // names, so "64 levels" becomes 64_levels. The cast is needed
                              // because std::isalnum is undefined for negative char values.
                              for (const auto* p = param.param.name; *p != 0; ++p)
                                  name += std::isalnum ((unsigned char) *p) ? *p : '_';

                              return name;
                          });

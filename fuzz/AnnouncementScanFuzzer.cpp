#include "FuzzSupport.h"

#include "announcements/AnnouncementClient.h"

#include <cstdint>

// A list answer as the client reads it: the bytes become text, the text is scanned. No crash, no hang, and
// only records with an id are kept.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    fuzzsupport::initialiseFramework();

    const auto body = orvante::bodyText (data, size);
    const auto list = orvante::scanAnnouncementList (body);

    if (list.has_value())
    {
        fuzzsupport::require (body.contains ("\"announcements\""), "a list only from a body with the key");

        for (const auto& record : *list)
            fuzzsupport::require (record.id.isNotEmpty(), "every record has an id");
    }
    else
    {
        fuzzsupport::require (!body.contains ("\"announcements\""), "a body with the key gives a list");
    }

    return 0;
}

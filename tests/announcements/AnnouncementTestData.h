#pragma once

#include "announcements/Announcement.h"

#include <string>
#include <vector>

// Records as one line each ("id|type|title|message|linkText|linkUrl"), so that a list compares and prints
// as a whole.
namespace announcementdata
{
inline std::string describe (const Announcement& a)
{
    return (a.id + "|" + a.type + "|" + a.title + "|" + a.message + "|" + a.linkText + "|" + a.linkUrl)
        .toStdString();
}

inline std::vector<std::string> describe (const std::vector<Announcement>& list)
{
    std::vector<std::string> result;

    for (const auto& a : list)
        result.push_back (describe (a));

    return result;
}

inline const Announcement oldEntry { "old",        "note", "Old news",
                                     "Still here", "More", "https://halvane.audio/old" };
inline const std::vector<std::string> unchanged { describe (oldEntry) };

// The stand-in server's built-in list.
inline const std::vector<std::string> exampleList {
    "welcome-1|info|Welcome to ORVANTE|Thanks for riding with us.|Read more|https://halvane.audio/news",
    "update-1|update|ORVANTE 1.8.1 is out|Smoother rides on long "
    "notes.|Download|https://halvane.audio/download"
};
} // namespace announcementdata

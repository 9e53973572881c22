#pragma once

#include "Vantrello/app/shell/AppState.h"

#include <QString>

#include <optional>

// Which page the detail area shows for a search text and a destination:
// the search results whenever the search text (spaces and tabs trimmed) is
// not empty, else the destination's page (home when there is none). Pure.
struct DetailRoute
{
    enum class Page : quint8 {
        searchResults, home, ask, fileBrowser, sources, duplicates, cleanup, location, neverOpened, autoSort, storage,
    };

    Page page = Page::home;
    // The destination's heading and explanation where the page has them;
    // for the search results the trimmed query is the subtitle.
    QString title;
    QString subtitle;
    // The query of a search (trimmed) or a saved search; the folder path of a
    // location.
    QString argument;

    friend bool operator==(const DetailRoute &, const DetailRoute &) = default;
};

DetailRoute detailRoute(const QString &query, const std::optional<SidebarItem> &sidebar);

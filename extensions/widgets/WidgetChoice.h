#pragma once

#include "WidgetStyle.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The two kinds of widget and the families each comes in.
enum class WidgetKind { latestDownloads, cleanup };

// One widget the user chose to show.
struct WidgetChoice
{
    WidgetKind kind;
    WidgetFamily family;

    bool operator==(const WidgetChoice &) const = default;
};

// The widgets named on the command line: each argument "<kind>[:<family>]",
// kind "latest-downloads" (families "medium", the default, and "large") or
// "cleanup" (family "small"). No arguments: both widgets, each in its first
// family. Absent when an argument names no widget, or a family the kind does
// not come in.
std::optional<QList<WidgetChoice>> parseWidgetChoices(const QStringList &arguments);

// The usage text for a wrong command line.
QString widgetChoicesUsage();

// "Latest Downloads" or "Space to Free".
QString widgetDisplayName(WidgetKind kind);

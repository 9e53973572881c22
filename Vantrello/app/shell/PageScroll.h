#pragma once

class QScrollArea;
class QWidget;

// Fills `page` edge to edge with one frameless scroll area whose content
// follows the page's width, and returns it: the frame of the pages that
// scroll as a whole. The caller sets the scrolled content.
QScrollArea *pageScrollArea(QWidget *page);

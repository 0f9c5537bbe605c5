#ifndef VORNISH_PROGRESS_H
#define VORNISH_PROGRESS_H

#include <cstddef>

// The progress line that vornish5 keeps on standard error while it runs
// for someone watching a terminal: the pages made out of the pages to make
// (as far as the stylesheet tells them) and the time so far, drawn in place
// once the run has taken a second, redrawn a few times a second at most,
// and erased before any other text reaches standard error and when the run
// ends. Nothing is drawn where standard error is not a terminal, on a
// terminal that cannot redraw a line (TERM=dumb), or while the pages
// themselves go to the terminal on standard output.

// Decides whether the line is to be shown and starts its clock; until this
// is called, and when it decides against the line, the other calls only
// pass text on. pagesOnStandardOutput: the result is written to standard
// output. Messages of Qt, libxml2 and libxslt go through
// writeToStandardError from now on.
void startProgress(bool pagesOnStandardOutput);

// Whether the line is being kept: pages need be counted only then.
bool progressWanted();

// What the line shows. A process forked from the one that started the
// line counts into the same totals: the pages made by several processes
// add up.
void progressPagesToMake(int pages);
void progressPageMade();

// Writes text of someone else's to standard error, with the line taken
// away first; it comes back once a line of text has ended.
void writeToStandardError(const char *text, std::size_t length);

// Erases the line for good: the run is over. The debug log tells the
// pages made and the pages announced.
void endProgress();

#endif

#ifndef VORNISH_OUTPUTDIR_H
#define VORNISH_OUTPUTDIR_H

#include <QString>

// Makes the directory that --output-dir names, with its missing parents,
// as mkdir -p does. 0 when it is there as a directory (or a link to one),
// otherwise the errno of the step that failed: ENOTDIR when something
// else is in the way.
int makeOutputDirectory(const QString &path);

#endif

// Where the resource tree lies, which XML catalogs libxml2 consults, and
// how resources are found in the tree.

#include "docbookxslt.h"
#include "docbookxslt_p.h"
#include "loggingcategory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <libxml/catalog.h>

namespace
{

// Created on first use under Qt's guarded initialisation, destroyed with
// the other statics at exit.
Q_GLOBAL_STATIC(QString, sourceDirectoryHolder)

// Reading after the holder is gone (during static destruction) must not
// crash; it behaves as if no source directory had been set.
QString sourceDirectory()
{
    if (sourceDirectoryHolder.isDestroyed()) {
        return QString();
    }
    return *sourceDirectoryHolder;
}

// libxml2 and xmllint take the catalog list as blank-separated URLs, so
// every blank and non-ASCII character of the path has to be escaped.
QString catalogEntry(const QString &absolutePath)
{
    return QString::fromLatin1(QUrl::fromLocalFile(absolutePath).toEncoded());
}

bool matchesOption(const QFileInfo &info, QStandardPaths::LocateOption option)
{
    if (option == QStandardPaths::LocateDirectory) {
        return info.isDir();
    }
    return info.isFile();
}

QStringList locateInSourceDirectory(const QString &file, const QString &sourceDir)
{
    const QString test = sourceDir + QLatin1Char('/') + file;
    if (QFile::exists(test)) {
        return QStringList{test};
    }
    qCDebug(QuarnelLog) << "Could not locate file" << file << "in" << sourceDir;
    return QStringList();
}

} // namespace

QString &s_dtdDirs()
{
    return *sourceDirectoryHolder;
}

QStringList locateFilesInDtdResource(const QString &file, const QStandardPaths::LocateOption option,
                                     const QString &installDataDir)
{
    if (QDir::isAbsolutePath(file) && QFileInfo::exists(file)) {
        return QStringList{file};
    }

    const QString sourceDir = sourceDirectory();
    if (!sourceDir.isEmpty()) {
        return locateInSourceDirectory(file, sourceDir);
    }

    const QString fileName = QStringLiteral("orbel5/quarnel/") + file;
    QStringList result = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, fileName, option);

    // Deliberately no duplicate check: an installation below /usr/share is
    // found both ways and is then listed twice.
    const QFileInfo fileInInstallDataDir(installDataDir + QLatin1String("/quarnel/") + file);
    if (fileInInstallDataDir.exists() && matchesOption(fileInInstallDataDir, option)) {
        result.append(fileInInstallDataDir.absoluteFilePath());
    }

    if (result.isEmpty()) {
        qCDebug(QuarnelLog) << "Could not locate file" << fileName << "in"
                            << QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    }
    return result;
}

QStringList locateFilesInDtdResource(const QString &file, const QStandardPaths::LocateOption option)
{
    return locateFilesInDtdResource(file, option, QStringLiteral("/usr/share/orbel5"));
}

QString Quarnel::locateFileInDtdResource(const QString &file, const QStandardPaths::LocateOption option)
{
    const QStringList result = locateFilesInDtdResource(file, option);
    if (result.isEmpty()) {
        return QString();
    }
    return result.at(0);
}

QStringList getQuarnelCatalogs()
{
    const QStringList dirNames =
        locateFilesInDtdResource(QStringLiteral("customization"), QStandardPaths::LocateDirectory);
    if (dirNames.isEmpty()) {
        return QStringList();
    }

    const QStringList catalogFileFilters{QStringLiteral("catalog*.xml")};
    QStringList catalogFiles;
    for (const QString &customizationDirName : dirNames) {
        const QDir customizationDir(customizationDirName);
        const QFileInfoList catalogInfoFiles =
            customizationDir.entryInfoList(catalogFileFilters, QDir::Files, QDir::Name);
        for (const QFileInfo &catalogInfo : catalogInfoFiles) {
            const QString fullFileName = catalogEntry(catalogInfo.absoluteFilePath());
            // The main catalog of each directory is consulted before any
            // add-on catalog, whatever the names sort as.
            if (catalogInfo.fileName() == QLatin1String("catalog.xml")) {
                catalogFiles.prepend(fullFileName);
            } else {
                catalogFiles.append(fullFileName);
            }
        }
    }
    return catalogFiles;
}

void Quarnel::setupStandardDirs(const QString &srcdir)
{
    QByteArray catalogs;
    if (srcdir.isEmpty()) {
        catalogs = getQuarnelCatalogs().join(QLatin1Char(' ')).toLocal8Bit();
    } else {
        // Only the source tree's own catalog: mixing in the installed ones
        // would let an installed DTD shadow the one being worked on.
        catalogs = catalogEntry(srcdir + QLatin1String("/customization/catalog.xml")).toLocal8Bit();
        s_dtdDirs() = srcdir;
    }
    qputenv("XML_CATALOG_FILES", catalogs);
    xmlInitializeCatalog();
}

QStringList Quarnel::documentationDirs()
{
    return QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("doc/HTML"),
                                     QStandardPaths::LocateDirectory);
}

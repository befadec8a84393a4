#pragma once

#include <QString>

// The folder that project archives are unpacked to ("Archive" under the
// folder the settings name). It is emptied for each archive only when this
// program made it, as its marker file tells; a folder holding anything else
// is the user's, kept as it is, and takes no archive.
class UArchiveFolder
{
public:
    UArchiveFolder() = delete;

    enum class Problem {
        None,
        // No place for the folder: no archive setting and no data location.
        NoLocation,
        // The folder holds files this program did not put there.
        NotMadeByUs,
        // A file stands where the folder, or one of its parents, belongs.
        FileInTheWay,
        // The folder, or the parent it would be made in, may not be written.
        NoAccess,
    };

    struct Verdict
    {
        Problem problem = Problem::None;
        // Where the problem lies: the folder, the file in the way, or the
        // folder that may not be written.
        QString at;
    };

    // The file that marks a folder as made by this program.
    static QString markerFileName();
    // The folder the settings ask for, without a trailing "/"; empty when
    // there is none.
    static QString configuredRoot();

    // Looks at the folder and its parents; writes nothing.
    static Verdict inspect(const QString &root);
    // Why an archive cannot be unpacked into root, as the user reads it
    // after "Reason: " or "not a usable project: "; empty for no problem.
    static QString reason(const Verdict &verdict, const QString &root);

    // The configured folder, made or emptied for an archive; empty when it
    // cannot take one, after a box saying why. With a fallback a folder of
    // this process's own under the temporary location takes over instead,
    // and nothing is shown: for the program's built-in project, which must
    // open whatever the setting says.
    static QString prepareRoot(bool withFallback);

private:
    // Makes or empties the folder; false (with a box when report is set)
    // when it cannot take an archive.
    static bool prepare(const QString &root, bool report);
    static QString temporaryRoot();
    static bool makeDirectory(const QString &path, bool report);
    static bool emptyDirectory(const QString &path);
    static bool writeMarker(const QString &path);
};

/*
 * On Unix, masks all group and other permission bits; elsewhere does nothing.
 */
#include "util/private_files.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

void MakeNewFilesPrivate() {
#ifdef Q_OS_UNIX
    umask(S_IRWXG | S_IRWXO);
#endif
}

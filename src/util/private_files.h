#pragma once

// Makes every file and folder the program creates from now on readable and writable
// by its owner only (the settings, the database, the exports, the saved login): on
// Unix by the process's file-creation mask, set before anything is written. On
// Windows the files live in the user's own profile, which already is private.
void MakeNewFilesPrivate();

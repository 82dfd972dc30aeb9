// The text files the character editor writes from the project: the character script ".scr", a
// motion script ".mot" per layer and a particle definition file ".zdt" per layer, in the forms the
// character system reads. Numbers are written in the C locale's form whatever the desktop's.
#pragma once

#include <string>
#include <vector>

// The dash line that closes sections and files.
#define DASH_LINE "----------------------------------------------------"

// The texts of the three files.
std::string CharacterScriptText();
std::string MotionScriptText(int layer);
std::string ParticleFileText(int layer);

// Write the files through a temporary file renamed into place. A file that cannot be written is
// reported ("File Creation Error") and left as it was; the result says whether it was written.
// Inside a replacement set they say nothing: the command that opened the set names the file that
// failed once, when the set has ended (WriteFailureText).
bool WriteCharacterScript(const char* fileName);
bool WriteMotionScript(const char* fileName, int layer);
bool WriteParticleFile(const char* fileName, int layer);

// Writes `text` as the file `fileName` through a temporary file; false, with errno at the
// system's reason, when it could not.
bool WriteTextFile(const char* fileName, const std::string& text);
// "FILE in FOLDER: reason." for a file of the current folder that could not be read or written,
// `error` an errno value (a read-only file is said to be one).
std::string FileFailure(const char* fileName, int error);
// The file a write to `fileName` (of the current folder) replaces, named as the messages name it:
// by its name when it lies in the current folder, else by its whole path (a symbolic link is
// followed to the file it leads to, which is the one written). `fileName` when it cannot be
// followed.
std::string ShownTargetFile(const char* fileName);
// FileFailure for the file a write to `fileName` replaces: a link is named by the file it leads
// to, on whose disk the write failed.
std::string TargetFailure(const char* fileName, int error);
// "Could not write FILE in FOLDER: reason." for the file that made the last replacement set
// fail, named as the current folder sees it (with its whole path when it lies elsewhere, as a
// file a link names may), then `after`; empty when no file made it fail.
std::string WriteFailureText(const char* after);
// Whether every one of `files` of the current folder may be written, checked before a command
// writes any of them: false after telling the user which may not and why, in the message of that
// file's writer, followed by `after` (what was therefore not done).
bool ProjectFilesWritable(const std::vector<std::string>& files, const char* after);

// Running part of a test in a child process, as this user or as an unprivileged one: the file
// rights such a user has, which a test run as root (as CI runs) would never meet.
#pragma once

#include <functional>
#include <string>

// Empty when this process can run a part of a test as the user "nobody" (it runs as root and that
// user exists); else why it cannot, for the message of the skipped test.
std::string WhyNotAsNobody();
// Lets nobody reach `folder` and make files in it: search rights on every folder from the test
// folder down to it, and every right on `folder` itself.
void OpenFolderToNobody(const std::string& folder);
// Gives the file to nobody, who may then write it as its owner when its mode says so.
void GiveToNobody(const std::string& file);
// Runs `part` in a child process with nobody's user and group; returns what `part` returned (its
// failures, empty when there were none) or why the child did not finish it.
std::string RunAsNobody(const std::function<std::string()>& part);
// Runs `part` in a child process as this user, for a part that changes what the process may do (a
// limit on the size of the files it writes); returns what `part` returned, or why the child did
// not finish it.
std::string RunInChild(const std::function<std::string()>& part);

// A set of files written together, tried with the system's calls failing under it: every single
// failure of every kind of call, and every pair of failed renames and removals, some of them done
// by the drive and still reported failed. Whatever fails, no file loses its last copy: each target
// holds its old bytes or its new ones, an old file that could not go back is kept under a second
// name that the set names, the caller's finished file stays where the caller left it, the set says
// it succeeded only when every target is new, and it leaves nothing of its own behind but such a
// second name (and what a failed removal could not remove).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/win32/replacement_file.h"
#include "zdtest/test_folder.h"

namespace fs = std::filesystem;

namespace replacement_faults {

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One file of a set: written with `bytes`, or a finished file (`finished`, with `bytes`) put in
// the place of `target`, or (`finished` "-") removed. Paths are relative to the test's folder.
struct Step {
    std::string target;
    std::string bytes;
    std::string finished;
    bool removes() const { return finished == "-"; }
};

// What a folder holds before the set, and the set's files in the order they come. A name ending
// in '/' is a folder, bytes starting with "->" make a symbolic link to what follows.
struct Shape {
    const char* name;
    std::vector<std::pair<std::string, std::string>> before;
    std::vector<Step> steps;
    bool openTogether = false; // every written file is opened before any is written
    bool outsideASet = false;  // the one file is written alone, as no set
};

const Shape kShapes[] = {
    {"a file written alone", {{"here/a", "old a"}}, {{"here/a", "new a", ""}}, false, true},
    {"a finished file put in place alone",
     {{"here/c", "old c"}, {"here/build/", ""}, {"here/build/c", "built c"}},
     {{"here/c", "built c", "here/build/c"}},
     false,
     true},
    {"a file replaced and a new one",
     {{"here/a", "old a"}},
     {{"here/a", "new a", ""}, {"here/b", "new b", ""}}},
    {"a finished file first, to an existing target",
     {{"here/a", "old a"}, {"here/c", "old c"}, {"here/build/", ""}, {"here/build/c", "built c"}},
     {{"here/c", "built c", "here/build/c"}, {"here/a", "new a", ""}}},
    {"a finished file first, to a new target",
     {{"here/a", "old a"}, {"here/build/", ""}, {"here/build/c", "built c"}},
     {{"here/c", "built c", "here/build/c"}, {"here/a", "new a", ""}}},
    {"a finished file last, to an existing target",
     {{"here/a", "old a"}, {"here/c", "old c"}, {"here/build/", ""}, {"here/build/c", "built c"}},
     {{"here/a", "new a", ""}, {"here/c", "built c", "here/build/c"}}},
    {"a finished file last, to a new target",
     {{"here/a", "old a"}, {"here/build/", ""}, {"here/build/c", "built c"}},
     {{"here/a", "new a", ""}, {"here/c", "built c", "here/build/c"}}},
    {"a finished file from another file system",
     {{"here/a", "old a"}, {"here/c", "old c"}, {"other/c", "built c"}},
     {{"here/a", "new a", ""}, {"here/c", "built c", "other/c"}}},
    {"a file written and one removed",
     {{"here/a", "old a"}, {"here/h", "old h"}},
     {{"here/a", "new a", ""}, {"here/h", "", "-"}}},
    {"a file removed through a link, and one written",
     {{"here/a", "old a"}, {"here/x/", ""}, {"here/x/h", "old h"}, {"here/hl", "->x/h"}},
     {{"here/hl", "", "-"}, {"here/a", "new a", ""}}},
    {"the same file under three names",
     {{"here/a", "old a"}, {"here/x/", ""}, {"here/l", "->x"}, {"here/al", "->a"}},
     {{"here/a", "first", ""},
      {"here/x/../a", "second", ""},
      {"here/l/../al", "third", ""},
      {"here/b", "new b", ""}}},
    {"a and a.old",
     {{"here/a", "old a"}},
     {{"here/a", "new a", ""}, {"here/a.old", "new a.old", ""}}},
    {"a.old and a",
     {{"here/a", "old a"}},
     {{"here/a.old", "new a.old", ""}, {"here/a", "new a", ""}}},
    {"a.tmp and a",
     {{"here/a", "old a"}},
     {{"here/a.tmp", "new a.tmp", ""}, {"here/a", "new a", ""}}},
    {"a and a.tmp, opened together",
     {{"here/a", "old a"}},
     {{"here/a", "new a", ""}, {"here/a.tmp", "new a.tmp", ""}},
     true},
    {"a.tmp and a, opened together",
     {{"here/a", "old a"}, {"here/a.tmp.tmp", "the user's"}},
     {{"here/a.tmp", "new a.tmp", ""}, {"here/a", "new a", ""}},
     true},
};

// How a call fails.
struct Fault {
    ZdSystemCall kind;
    int error;
    bool performed;
};

const char* KindName(ZdSystemCall kind) {
    switch (kind) {
    case ZdSystemCall::Rename:
        return "rename";
    case ZdSystemCall::Unlink:
        return "unlink";
    case ZdSystemCall::Link:
        return "link";
    case ZdSystemCall::Open:
        return "open";
    case ZdSystemCall::Write:
        return "write";
    case ZdSystemCall::Fsync:
        return "fsync";
    }
    return "?";
}

// Every way a single call fails, and the ways renames and removals fail in pairs.
const Fault kSingleFaults[] = {
    {ZdSystemCall::Rename, EIO, false},   {ZdSystemCall::Rename, EIO, true},
    {ZdSystemCall::Rename, EXDEV, false}, {ZdSystemCall::Unlink, EIO, false},
    {ZdSystemCall::Unlink, EIO, true},    {ZdSystemCall::Link, EIO, false},
    {ZdSystemCall::Open, ENOSPC, false},  {ZdSystemCall::Write, ENOSPC, false},
    {ZdSystemCall::Fsync, EIO, false},
};
const Fault kPairFaults[] = {
    {ZdSystemCall::Rename, EIO, false},
    {ZdSystemCall::Rename, EIO, true},
    {ZdSystemCall::Unlink, EIO, false},
};

// The failures of one run: each fault with the call it befalls.
using Faults = std::vector<std::pair<Fault, int>>;

std::string Describe(const Faults& faults) {
    std::string text;
    for (const auto& [fault, at] : faults)
        text += std::string(text.empty() ? "" : " and ") + KindName(fault.kind) + " " +
                std::to_string(at) + " fails with " + strerror(fault.error) +
                (fault.performed ? " (done)" : "");
    return text;
}

// What the runs found, for the closing count.
struct Tally {
    int runs = 0;
    int lost = 0;      // runs in which a file's old bytes or a finished file vanished
    int notAllOne = 0; // runs with a target neither old nor new, or a result that lies
    int strays = 0;    // runs that left a file of their own that no one names
};

class ReplacementFaultsTest : public testing::Test {
  protected:
    void SetUp() override {
        root = fs::path(TestFolder()) / "faults";
        fs::remove_all(root);
        fs::create_directories(root);
        ZdSetReplacementSync(false);
    }
    void TearDown() override {
        ZdClearCallFailures();
        ZdRefuseLinks(false);
        ZdTreatAsOtherFileSystem(nullptr);
    }

    void Reset(const Shape& shape) {
        for (const char* folder : {"here", "other"}) {
            fs::remove_all(root / folder);
            fs::create_directories(root / folder);
        }
        for (const auto& [name, bytes] : shape.before) {
            if (name.back() == '/')
                fs::create_directories(root / name);
            else if (bytes.rfind("->", 0) == 0)
                fs::create_symlink(bytes.substr(2), root / name);
            else
                WriteText(root / name, bytes);
        }
        ZdTreatAsOtherFileSystem((root / "other").c_str());
    }

    // Writes the shape's set as a command does, stopping at its first failure; the set's result.
    bool Run(const Shape& shape) {
        if (shape.outsideASet) {
            const Step& step = shape.steps.front();
            if (!step.finished.empty())
                return ZdReplaceWithFile((root / step.finished).c_str(),
                                         (root / step.target).c_str());
            ZdReplacement file;
            const bool written = ZdReplacementOpen(&file, (root / step.target).c_str()) &&
                                 ZdReplacementWrite(&file, step.bytes.data(), step.bytes.size()) &&
                                 ZdReplacementCommit(&file);
            ZdReplacementAbandon(&file);
            return written;
        }
        ZdReplacementSetScope set;
        std::vector<ZdReplacement> files(shape.steps.size());
        std::vector<bool> opened(shape.steps.size());
        bool ok = true;
        const auto open = [&](size_t k) {
            opened[k] = true;
            return ZdReplacementOpen(&files[k], (root / shape.steps[k].target).c_str());
        };
        for (size_t k = 0; k < shape.steps.size() && ok && shape.openTogether; ++k)
            if (shape.steps[k].finished.empty()) ok = open(k);
        for (size_t k = 0; k < shape.steps.size() && ok; ++k) {
            const Step& step = shape.steps[k];
            if (step.removes()) {
                ok = ZdReplacementRemove((root / step.target).c_str());
                continue;
            }
            if (!step.finished.empty()) {
                ok =
                    ZdReplaceWithFile((root / step.finished).c_str(), (root / step.target).c_str());
                continue;
            }
            ok = (opened[k] || open(k)) &&
                 ZdReplacementWrite(&files[k], step.bytes.data(), step.bytes.size()) &&
                 ZdReplacementCommit(&files[k]);
        }
        for (ZdReplacement& file : files) ZdReplacementAbandon(&file);
        return set.Finish(ok) && ok;
    }

    // Every file and link under the test's folder: bytes, or "->" and the link's target.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_symlink())
                files[entry.path().string()] = "->" + fs::read_symlink(entry.path()).string();
            else if (entry.is_regular_file())
                files[entry.path().string()] = ReadText(entry.path());
        }
        return files;
    }

    // Runs the shape with `faults` and checks what it left; adds to the tally.
    void Check(const Shape& shape, const Faults& faults, Tally* tally) {
        Reset(shape);
        // The targets by the file they name, with their old bytes (if any) and their new ones; the
        // finished files with their bytes and targets.
        struct Target {
            bool hadOld = false;
            std::string old, now;
            bool removed = false; // new is no file at all
        };
        std::map<std::string, Target> targets;
        std::map<std::string, std::pair<std::string, std::string>> finished;
        for (const Step& step : shape.steps) {
            const std::string file = fs::weakly_canonical(root / step.target).string();
            if (!targets.count(file)) {
                targets[file].hadOld = fs::is_regular_file(file);
                targets[file].old = targets[file].hadOld ? ReadText(file) : "";
            }
            targets[file].now = step.bytes;
            targets[file].removed = step.removes();
            if (!step.finished.empty() && !step.removes())
                finished[(root / step.finished).string()] = {step.bytes, file};
        }
        const auto before = Files();
        ZdClearCallFailures();
        for (const auto& [fault, at] : faults)
            ZdFailCallAt(fault.kind, at, fault.error, fault.performed);
        const bool ok = Run(shape);
        const std::vector<std::string> failedPaths = ZdFailedCallPaths();
        ZdClearCallFailures();
        const std::vector<ZdKeptOldFile> kept =
            shape.outsideASet ? std::vector<ZdKeptOldFile>() : ZdReplacementSetKept();
        const std::string keptText = ZdKeptOldFilesText();
        const std::string failure = ZdReplacementSetFailure();
        const auto after = Files();
        const bool single = faults.size() <= 1;

        std::string lost, wrong, stray;
        std::set<std::string> accounted;
        const auto holds = [&](const std::string& file, const std::string& bytes) {
            const auto it = after.find(file);
            return it != after.end() && it->second == bytes;
        };
        const auto failedAt = [&](const std::string& file) {
            return std::count(failedPaths.begin(), failedPaths.end(), file) > 0;
        };
        // What the set could not leave as it should be is said as it is on the disk, and named
        // in the message.
        std::map<std::string, const ZdKeptOldFile*> keptFor;
        for (const ZdKeptOldFile& k : kept) {
            const std::string file = fs::weakly_canonical(k.target).string();
            keptFor[file] = &k;
            const auto t = targets.find(file);
            if (t == targets.end()) {
                wrong += k.target + " is said kept but is no target; ";
                continue;
            }
            const bool right = k.holds == ZdKeptOldFile::Holds::Nothing ? !after.count(file)
                               : k.holds == ZdKeptOldFile::Holds::OldFile
                                   ? holds(file, t->second.old)
                                   : holds(file, t->second.now) && !t->second.removed;
            if (!right) wrong += file + " is said to hold what it does not; ";
            if (keptText.find(k.target) == std::string::npos)
                wrong += file + " is not named in the message; ";
            if (k.kept.empty()) continue;
            accounted.insert(k.kept);
            if (!holds(k.kept, t->second.old)) wrong += file + " is said kept as " + k.kept + "; ";
            if (keptText.find(k.kept) == std::string::npos)
                wrong += k.kept + " is not named in the message; ";
        }
        for (const auto& [file, t] : targets) {
            accounted.insert(file);
            const ZdKeptOldFile* aside = keptFor.count(file) ? keptFor[file] : nullptr;
            const bool isOld = t.hadOld ? holds(file, t.old) : !after.count(file);
            const bool isNew = t.removed ? !after.count(file) : holds(file, t.now);
            // A success replaces the old bytes; after a failure they are somewhere.
            if (!ok && t.hadOld && !isOld && !(aside && holds(aside->kept, t.old)))
                lost += file + "'s old bytes; ";
            // A temporary file of the set's may bear a target's name while it waits, and stays
            // when its removal fails.
            if (!isOld && !isNew && after.count(file) && !failedAt(file))
                wrong += file + " holds other bytes; ";
            if (ok && !isNew) wrong += file + " is not new after a success; ";
            // After a failure a target is old, unless the message names what it holds.
            if (!ok && !isOld && !aside && !(failedAt(file) && !isNew))
                wrong += file + " is not old after a failure, and no one says so; ";
            // Its old bytes left elsewhere are named too.
            for (const auto& [name, bytes] : after)
                if (t.hadOld && name != file && bytes == t.old && !before.count(name) &&
                    !(aside && aside->kept == name))
                    wrong += name + " holds the old bytes of " + file + " unnamed; ";
        }
        for (const auto& [file, f] : finished) {
            const auto& [bytes, target] = f;
            accounted.insert(file);
            if (!holds(file, bytes) && !holds(target, bytes)) lost += file + "; ";
            if (!ok && !holds(file, bytes) && single)
                wrong += file + " is not where the caller left it after a failure; ";
            if (ok && after.count(file) && !failedAt(file))
                stray += file + " stayed after a success; ";
        }
        // A finished file that no rename took to its target reaches it by a copy.
        if (single && !faults.empty() && faults[0].first.error == EXDEV && !ok &&
            finished.count(failedPaths.front()))
            wrong += "a finished file was not copied where no rename reached; ";
        if (faults.empty() && !ok) wrong += "nothing failed, yet the set did; ";
        if (faults.empty() && !kept.empty()) wrong += "a clean run kept files; ";
        if (!shape.outsideASet && !ok && failure.empty()) wrong += "the failure names no file; ";
        // Nothing else changed but the accounted files, and what a failed removal left.
        for (const auto& [file, bytes] : after) {
            if (accounted.count(file)) continue;
            const auto was = before.find(file);
            if (was != before.end() && was->second == bytes) continue;
            if (failedAt(file)) continue;
            stray += file + (was == before.end() ? " was left; " : " changed; ");
        }
        for (const auto& [file, bytes] : before)
            if (!after.count(file) && !accounted.count(file)) lost += file + " (the user's); ";
        if (ZdReplacementSetOpen()) wrong += "the set stayed open; ";

        ++tally->runs;
        tally->lost += !lost.empty();
        tally->notAllOne += !wrong.empty();
        tally->strays += !stray.empty();
        EXPECT_TRUE(lost.empty() && wrong.empty() && stray.empty())
            << shape.name << ", " << (faults.empty() ? "nothing fails" : Describe(faults)) << " ("
            << (ok ? "succeeded" : "failed") << "): " << (lost.empty() ? "" : "lost: " + lost)
            << (wrong.empty() ? "" : "wrong: " + wrong) << (stray.empty() ? "" : "stray: " + stray);
    }

    fs::path root;
};

// Every shape on both drives: first with nothing failing, then with each call of each kind failing
// alone, then with each pair of failed renames and removals (the second counted over the calls
// the first one's failure leads to, so that the way back is tried as well).
TEST_F(ReplacementFaultsTest, NoFileLosesItsLastCopyWhateverCallsFail) {
    Tally tally;
    for (const bool noLinks : {false, true}) {
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(std::string(shape.name) + (noLinks ? ", without hard links" : ""));
            ZdRefuseLinks(noLinks);
            Reset(shape);
            ZdClearCallFailures();
            EXPECT_TRUE(Run(shape)) << "nothing fails: " << strerror(errno);
            int made[6];
            for (int kind = 0; kind < 6; ++kind) made[kind] = ZdCallsMade(ZdSystemCall(kind));
            Check(shape, {}, &tally);
            for (const Fault& fault : kSingleFaults)
                for (int at = 1; at <= made[int(fault.kind)]; ++at) {
                    Check(shape, {{fault, at}}, &tally);
                    const bool pairs = std::any_of(
                        std::begin(kPairFaults), std::end(kPairFaults), [&](const Fault& f) {
                            return f.kind == fault.kind && f.error == fault.error &&
                                   f.performed == fault.performed;
                        });
                    if (!pairs) continue;
                    // The calls made once the first failure has turned the set's course.
                    Reset(shape);
                    ZdClearCallFailures();
                    ZdFailCallAt(fault.kind, at, fault.error, fault.performed);
                    Run(shape);
                    int after[6];
                    for (int kind = 0; kind < 6; ++kind)
                        after[kind] = ZdCallsMade(ZdSystemCall(kind));
                    for (const Fault& second : kPairFaults)
                        for (int at2 = 1; at2 <= after[int(second.kind)]; ++at2)
                            if (second.kind != fault.kind || at2 != at)
                                Check(shape, {{fault, at}, {second, at2}}, &tally);
                }
        }
    }
    ZdRefuseLinks(false);
    std::printf("%d runs: %d lost a file, %d left a target neither old nor new or a result that "
                "lies, %d left a stray file\n",
                tally.runs, tally.lost, tally.notAllOne, tally.strays);
    EXPECT_GT(tally.runs, 1000) << "the sweep reached too few calls";
}

} // namespace replacement_faults

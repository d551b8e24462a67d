#include "commands.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <unistd.h>

#include <meshcsg/SuperMesh.h>

#include "face_normals.h"
#include "merge_distance.h"
#include "mesh_io.h"
#include "mesh_stats.h"
#include "operation.h"
#include "progress_line.h"
#include "solid_check.h"
#include "strict_refusal.h"
#include "summary.h"
#include "tool_error.h"
#include "weld.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Operand {
    std::string path;
    InputSummary summary;
    SingleMesh mesh;
    std::vector<std::string> notes;  // told once the operands before it are told
};

// The progress line of the command that runs, if any.
ProgressLine* gProgress = nullptr;

void stage(const std::string& what)
{
    if (gProgress)
        gProgress->stage(what);
}

// Sets gProgress for one command.
struct ProgressScope {
    explicit ProgressScope(ProgressLine& line) { gProgress = &line; }
    ~ProgressScope() { gProgress = nullptr; }
};

void note(const std::string& kind, const std::string& subject, const std::string& text,
          std::vector<std::string>* list)
{
    // On a terminal the note replaces a progress line that may stand there.
    std::fprintf(stderr, "%smeshcsg: %s: %s: %s\n", ::isatty(2) == 1 ? "\r\033[K" : "", kind.c_str(),
                 subject.c_str(), text.c_str());
    list->push_back(subject + ": " + text);
}

std::string joinedFaults(const std::vector<std::string>& faults)
{
    std::string all;
    for (const std::string& f : faults)
        all += (all.empty() ? "" : "; ") + f;
    return all;
}

// The steps of one operand's preparation, as the progress line names them.
enum class OperandStep { kWaiting, kReading, kChecking, kDone };

// Reads, merges close positions, places, checks and prepares one operand.
// Its notes wait in `op.notes`; `step` is told as each step begins.
void loadOperand(const std::string& path, const Placement* placement, const BooleanOptions& o, Operand& op,
                 const std::function<void(OperandStep)>& step)
{
    op.path = path;
    SuperMesh file;
    step(OperandStep::kReading);
    Clock::time_point began = Clock::now();
    bool closedByIndex = false;
    const bool any = ReadMeshFileOrEmpty(path, file, o.read.maxMemory, &closedByIndex);
    op.summary.readMs = millisecondsSince(began);
    step(OperandStep::kChecking);
    began = Clock::now();
    SingleMesh solid = GatherSolid(file);
    op.summary.meshes = file.getSingleMeshNum();
    file.setNull();
    if (o.read.mergeDistance > 0.0)
        op.notes.push_back(MergeText(MergeClosePositions(solid, o.read.mergeDistance), o.read.mergeDistance));
    if (placement)
        ApplyPlacement(*placement, solid);
    op.summary.file = path;
    op.summary.triangles = solid.triangleCount();
    op.summary.vertices = solid.vertexCount();

    if (!any) {
        // A file of no triangles is the empty solid: the union gives the
        // other operands, the intersection nothing, A minus it A.
        op.notes.push_back("holds no triangles: it is the empty solid");
        op.mesh = SingleMesh(path);
        op.summary.checkMs = millisecondsSince(began);
        return;
    }
    if (o.force) {
        op.mesh = std::move(solid);
    } else {
        PreparedSolid prepared = PrepareOperand(solid, "--merge-distance ", closedByIndex);
        op.summary.parts = prepared.parts;
        if (!prepared.faults.empty()) {
            throw ToolError(path, UnfitText(prepared.faults) + " (run 'meshcsg check " + path +
                                      "' for details, or --force to run anyway)");
        }
        if (o.strict && !prepared.notes.empty())
            throw StrictRefusal(path, "--strict: it needs a repair: " + joinedFaults(prepared.notes));
        for (const std::string& n : prepared.notes)
            op.notes.push_back(n);
        op.mesh = std::move(prepared.mesh);
    }

    CSGOperation check;
    const int32_t verdict = check.CheckSingleMesh(&op.mesh);
    if (verdict != 1)
        throw ToolError(path, LibraryRejectText(verdict) + " (run 'meshcsg check " + path + "' for details)");
    op.summary.checkMs = millisecondsSince(began);
}

// Operands read and prepared at once, on up to this many threads.
const size_t kMostOperandThreads = 8;

// Every operand read, checked and prepared, several at once on threads of
// their own. What the user sees follows the operands' order, as if each
// were read after the one before: the progress line's steps, the notes, and
// on failure the first failing operand's error (those after it are not
// told).
std::vector<Operand> loadOperands(const BooleanOptions& o, BooleanSummary& s)
{
    const size_t n = o.operands.size();
    std::vector<Operand> operands(n);
    std::vector<std::exception_ptr> errors(n);
    std::vector<OperandStep> steps(n, OperandStep::kWaiting);
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<size_t> next{1};
    std::atomic<bool> stop{false};
    // Prepares operand i; `here`: on this thread, which shows its steps
    // itself.
    auto prepare = [&](size_t i, bool here) {
        auto tell = [&](OperandStep step) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                steps[i] = step;
            }
            changed.notify_all();
            if (here && step == OperandStep::kReading)
                stage("reading " + o.operands[i]);
            if (here && step == OperandStep::kChecking)
                stage("checking " + o.operands[i]);
        };
        try {
            loadOperand(o.operands[i], i < o.placements.size() ? &o.placements[i] : nullptr, o, operands[i], tell);
        } catch (...) {
            errors[i] = std::current_exception();
            stop = true;
        }
        tell(OperandStep::kDone);
    };
    // The helpers take the operands after the first. An operand taken is
    // always prepared to its end, so that every one before a failing one is
    // told in full.
    auto work = [&] {
        while (!stop) {
            const size_t i = next++;
            if (i >= n)
                break;
            prepare(i, false);
        }
    };
    std::vector<std::thread> pool;
    const size_t threads =
        std::min({n - 1, kMostOperandThreads, size_t(std::max(1u, std::thread::hardware_concurrency())) - 1});
    for (size_t t = 0; t < threads; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer helpers; without any, this thread prepares every operand
        }
    }

    // The first operand on this thread: the memory its preparation frees is
    // what the Boolean then takes again, already mapped.
    std::exception_ptr failure;
    for (size_t i = 0; i < n && !failure; ++i) {
        const bool here = i == 0 || pool.empty();
        if (here)
            prepare(i, true);
        OperandStep shown = here ? OperandStep::kDone : OperandStep::kWaiting;
        while (shown != OperandStep::kDone) {
            OperandStep now;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return steps[i] != shown; });
                now = steps[i];
            }
            if (shown < OperandStep::kReading && now >= OperandStep::kReading)
                stage("reading " + o.operands[i]);
            if (shown < OperandStep::kChecking && now >= OperandStep::kChecking)
                stage("checking " + o.operands[i]);
            shown = now;
        }
        for (const std::string& text : operands[i].notes)
            note("note", operands[i].path, text, &s.notes);
        if (errors[i])
            failure = errors[i];
        else
            s.operands.push_back(operands[i].summary);
    }
    stop = true;
    for (std::thread& t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
    return operands;
}

// One operation of the fold; throws when the library refuses.
SingleMesh combine(CSG_OperationType kind, const SingleMesh& a, const SingleMesh& b, const std::string& what,
                   bool raw, BooleanSummary& s)
{
    SingleMesh result("result");
    stage("Boolean of " + what);
    const OperationOutcome o = RunOperation(kind, a, b, raw, &result, [&what] { stage("conforming pass of " + what); });
    s.operationMs += o.milliseconds;
    s.status = o.status;
    s.conforming = o.conformed;
    if (o.failed)
        throw ToolError(what, "the library rejected the input (status " + std::to_string(o.status) +
                                  (o.log.empty() ? ")" : "): " + o.log));
    if (!raw && !o.conformed)
        note("warning", what,
             "the conforming form could not be built" + (o.log.empty() ? std::string() : " (" + o.log + ")") +
                 "; the library's plain form is used",
             &s.warnings);
    return result;
}

// Balanced fold: neighbours first, then pairs of those, so that no operand
// waits through a long chain of growing intermediate results. Each result
// that goes on to the next step is taken as a file of it would be read back
// (its equal vertices merged, in the order its triangles use them), so that
// one call over n operands gives what n - 1 calls through files give.
SingleMesh foldBalanced(CSG_OperationType kind, std::vector<SingleMesh> level, std::vector<std::string> names,
                        bool raw, BooleanSummary& s)
{
    while (level.size() > 1) {
        std::vector<SingleMesh> next;
        std::vector<std::string> nextNames;
        for (size_t i = 0; i + 1 < level.size(); i += 2) {
            const SingleMesh step = combine(kind, level[i], level[i + 1], names[i] + " and " + names[i + 1], raw, s);
            next.push_back(level.size() > 2 ? WeldVertices(step) : step);
            nextNames.push_back("(" + names[i] + " and " + names[i + 1] + ")");
        }
        if (level.size() % 2 == 1) {
            next.push_back(level.back());
            nextNames.push_back(names.back());
        }
        level.swap(next);
        names.swap(nextNames);
    }
    return level[0];
}

}  // namespace

int RunBoolean(const BooleanOptions& o)
{
    const Clock::time_point start = Clock::now();
    try {
        ProgressLine progress(o.progress);
        const ProgressScope scope(progress);
        CheckWritablePath(o.output);
        if (!o.png.empty())
            CheckPicturePath(o.png);

        BooleanSummary s;
        s.operation = o.command;
        s.oneSided = o.kind == CSG_AinB || o.kind == CSG_AoutB;
        if (o.force)
            note("warning", "--force", "the operands are used as they are, neither checked nor repaired; the result "
                 "may be wrong", &s.warnings);
        Clock::time_point began = Clock::now();
        std::vector<Operand> operands = loadOperands(o, s);
        s.operandsMs = millisecondsSince(began);
        std::vector<SingleMesh*> meshes;
        for (Operand& op : operands)
            meshes.push_back(&op.mesh);
        for (size_t i : GiveMissingNormals(meshes))
            note("note", operands[i].path, "has no normals, unlike the others: each triangle gets its face normal",
                 &s.notes);

        // Built in place (a mesh assigned would be copied whole).
        SingleMesh result = [&] {
            if (operands.size() == 2)
                return combine(o.kind, operands[0].mesh, operands[1].mesh, o.operands[0] + " and " + o.operands[1],
                               o.raw, s);
            if (o.kind == CSG_Difference) {
                std::vector<SingleMesh> rest;
                std::vector<std::string> names;
                for (size_t i = 1; i < operands.size(); ++i) {
                    rest.push_back(operands[i].mesh);
                    names.push_back(operands[i].path);
                }
                const SingleMesh cutter = foldBalanced(CSG_Union, rest, names, o.raw, s);
                return combine(CSG_Difference, operands[0].mesh, cutter, o.operands[0] + " and the others", o.raw, s);
            }
            std::vector<SingleMesh> all;
            for (const Operand& op : operands)
                all.push_back(op.mesh);
            return foldBalanced(o.kind, all, o.operands, o.raw, s);
        }();
        result.name = "result";

        began = Clock::now();
        const SingleMesh* written = &result;
        SingleMesh welded;
        if (o.weld) {
            welded = WeldVertices(result);
            written = &welded;
        }
        // The result's measures are made while the file is written, except
        // where they decide whether it is written at all.
        if (o.strict) {
            s.result = ComputeMeshStats(*written);
            const std::vector<std::string> faults = ResultProblems(*written, s.result, s.oneSided);
            if (!faults.empty())
                throw StrictRefusal(o.output, "--strict: the result is not a sound solid: " + joinedFaults(faults) +
                                                  "; nothing written");
        }
        s.welded = o.weld;
        s.output = o.output;
        if (written->triangleCount() == 0)
            note("warning", o.output, "the result is empty (no triangles): the operands do not produce any surface",
                 &s.warnings);
        stage("writing " + o.output);
        if (o.strict)
            WriteMeshFile(o.output, *written);
        else
            WriteMeshFileWhile(o.output, *written, [&] { s.result = ComputeMeshStats(*written); });
        s.writingMs = millisecondsSince(began);
        if (!o.png.empty()) {
            std::vector<const SingleMesh*> sources;
            for (const Operand& op : operands)
                sources.push_back(&op.mesh);
            PictureOptions picture = o.picture;
            picture.title = o.output;
            stage("drawing " + o.png);
            WriteResultPicture(o.png, *written, sources, o.operands, picture);
        }
        s.totalMs = millisecondsSince(start);
        progress.finish();
        PrintBooleanText(stderr, s);
        if (o.json)
            std::printf("%s\n", BooleanJson(s).c_str());
        return kExitOk;
    } catch (const StrictRefusal& e) {
        std::fprintf(stderr, "meshcsg: error: %s\n", e.what());
        return kExitNotSound;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "meshcsg: error: %s\n", e.what());
        return kExitFailure;
    }
}

int RunCheck(const std::string& path, bool json, const ReadOptions& read)
{
    try {
        ProgressLine progress(false);
        const ProgressScope scope(progress);
        stage("reading " + path);
        SuperMesh file;
        bool closedByIndex = false;
        ReadMeshFile(path, file, read.maxMemory, &closedByIndex);
        SingleMesh solid = GatherSolid(file);
        if (read.mergeDistance > 0.0)
            std::fprintf(stderr, "meshcsg: note: %s: %s\n", path.c_str(),
                         MergeText(MergeClosePositions(solid, read.mergeDistance), read.mergeDistance).c_str());

        CheckSummary s;
        s.file = path;
        s.meshes = file.getSingleMeshNum();
        stage("checking " + path);
        SolidVerdict verdict = CheckSolid(solid, closedByIndex);
        s.verdict = verdict.libraryVerdict;
        s.stats = verdict.stats;
        s.problems = std::move(verdict.problems);
        // The verdict stays the shared one; how to close the mesh is a note of the tool's.
        if (s.stats.openEdges > 0) {
            const double closing = ClosingMergeDistance(solid);
            if (closing > 0.0)
                std::fprintf(stderr, "meshcsg: note: %s: %s\n", path.c_str(), ClosingNote(closing).c_str());
        }
        progress.finish();
        PrintCheckText(json ? stderr : stdout, s);
        if (json)
            std::printf("%s\n", CheckJson(s).c_str());
        return s.fit() ? kExitOk : kExitUnfit;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "meshcsg: error: %s\n", e.what());
        return kExitFailure;
    }
}

// The tree as a list of jobs. Leaves come first, all of them, so that a
// fault in any leaf is found (and the same one reported) before a Boolean
// runs. Then the Booleans: each takes two slots (a leaf, or an earlier
// Boolean's result) and fills one; it is ready when both are filled. A
// ready Boolean with the smallest number goes first, so one thread runs
// them in the order of the file. A slot is let go once its last reader has
// run, so memory holds the frontier of the tree, not all of it.

#include "model_eval.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>

#include <meshcsg/CSGOperation.h>
#include <meshcsg/ConformingResult.h>

#include "thread_log.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

CSG_OperationType booleanKind(ModelKind k)
{
    switch (k) {
    case ModelKind::Intersection:
        return CSG_Intersection;
    case ModelKind::Difference:
        return CSG_Difference;
    case ModelKind::Inside:
        return CSG_AinB;
    case ModelKind::Outside:
        return CSG_AoutB;
    default:
        return CSG_Union;
    }
}

struct Leaf {
    const ModelNode* node;
    int32_t report;  // index into the reports
    Affine placement;
    int32_t slot;
    double readMs = 0.0;  // of a file leaf
};

struct ReadFile {
    std::shared_ptr<const SingleMesh> mesh;
    std::string fault;
};

struct Step {
    CSG_OperationType kind;
    int32_t a, b, out;  // slots
    int32_t node;       // report of the operation this Boolean belongs to
    bool last;          // its result is the node's
    int32_t waiting = 2;
};

class Evaluation {
public:
    Evaluation(const ModelServices& services, const ModelOptions& options) : mServices(services), mOptions(options) {}

    ModelOutcome run(const ModelNode& root)
    {
        const Clock::time_point start = Clock::now();
        int32_t threads = mOptions.threads;
        if (threads <= 0)
            threads = int32_t(std::max(1u, std::thread::hardware_concurrency()));
        threads = std::min(threads, 256);
        mOutcome.threads = threads;

        const int32_t result = plan(root, Affine(), 0);
        mOutcome.openSurface = root.kind == ModelKind::Inside || root.kind == ModelKind::Outside;
        mReaders.assign(mSlots.size(), 0);
        for (const Step& s : mSteps) {
            ++mReaders[size_t(s.a)];
            ++mReaders[size_t(s.b)];
            mUsers[size_t(s.a)].push_back(int32_t(&s - mSteps.data()));
            mUsers[size_t(s.b)].push_back(int32_t(&s - mSteps.data()));
        }
        ++mReaders[size_t(result)];  // the outcome's

        ThreadLog::Scope logScope;
        readFiles(threads);
        parallel(threads, [this](int32_t) { makeLeaves(); });
        throwFirstFault();
        for (const Leaf& leaf : mLeaves)
            for (int32_t user : mUsers[size_t(leaf.slot)])
                --mSteps[size_t(user)].waiting;
        for (size_t i = 0; i < mSteps.size(); ++i)
            if (mSteps[i].waiting == 0)
                mReady.push(int32_t(i));
        parallel(threads, [this](int32_t) { runSteps(); });
        throwFirstFault();

        mOutcome.mesh = *mSlots[size_t(result)];
        mOutcome.mesh.name = "result";
        mOutcome.booleans = int32_t(mSteps.size());
        mOutcome.wallMs = msSince(start);
        return std::move(mOutcome);
    }

private:
    // Numbers the nodes, lays out the leaves and the Booleans of the
    // subtree, and returns the slot its result fills.
    int32_t plan(const ModelNode& n, const Affine& above, int32_t depth)
    {
        const int32_t report = int32_t(mOutcome.nodes.size());
        mOutcome.nodes.emplace_back();
        NodeReport& r = mOutcome.nodes.back();
        r.index = report;
        r.depth = depth;
        r.path = n.path;
        r.kind = ModelKindName(n.kind);
        r.file = n.file;
        const Affine placement = n.transform.then(above);
        if (!IsOperation(n.kind)) {
            const int32_t slot = newSlot();
            mLeaves.push_back({&n, report, placement, slot});
            return slot;
        }
        std::vector<int32_t> children;
        if (n.children.size() == 1)
            mAliasOf.emplace(report + 1, report);
        for (const ModelNode& c : n.children)
            children.push_back(plan(c, placement, depth + 1));
        int32_t out;
        if (n.kind == ModelKind::Difference && children.size() > 1) {
            const std::vector<int32_t> cutters(children.begin() + 1, children.end());
            const int32_t cutter = fold(CSG_Union, cutters, report);
            out = step(CSG_Difference, children[0], cutter, report);
        } else {
            out = fold(booleanKind(n.kind), children, report);
        }
        if (n.children.size() > 1)
            mSteps.back().last = true;
        return out;
    }

    // Neighbours first, then pairs of those.
    int32_t fold(CSG_OperationType kind, std::vector<int32_t> level, int32_t node)
    {
        while (level.size() > 1) {
            std::vector<int32_t> next;
            for (size_t i = 0; i + 1 < level.size(); i += 2)
                next.push_back(step(kind, level[i], level[i + 1], node));
            if (level.size() % 2 == 1)
                next.push_back(level.back());
            level.swap(next);
        }
        return level[0];
    }

    int32_t step(CSG_OperationType kind, int32_t a, int32_t b, int32_t node)
    {
        const int32_t out = newSlot();
        mSteps.push_back({kind, a, b, out, node, false});
        return out;
    }

    int32_t newSlot()
    {
        mSlots.emplace_back();
        mUsers.emplace_back();
        return int32_t(mSlots.size() - 1);
    }

    template <typename Work>
    void parallel(int32_t threads, Work work)
    {
        std::vector<std::thread> pool;
        for (int32_t t = 1; t < threads; ++t)
            pool.emplace_back(work, t);
        work(0);
        for (std::thread& t : pool)
            t.join();
    }

    void fault(int32_t order, const std::string& message)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mFaults.emplace_back(order, message);
    }

    // The fault of the leaf or Boolean that comes first in the tree, so the
    // same one is reported whatever the threads did.
    void throwFirstFault()
    {
        if (mFaults.empty())
            return;
        std::sort(mFaults.begin(), mFaults.end());
        throw ModelError(mFaults.front().second);
    }

    void makeLeaves()
    {
        for (;;) {
            const size_t i = mNextLeaf.fetch_add(1);
            if (i >= mLeaves.size())
                return;
            const Leaf& leaf = mLeaves[i];
            NodeReport& r = mOutcome.nodes[size_t(leaf.report)];
            const Clock::time_point start = Clock::now();
            try {
                auto mesh = std::make_shared<SingleMesh>(makeLeaf(leaf));
                if (mLeafTriangles.fetch_add(mesh->triangleCount()) + mesh->triangleCount() > mOptions.maxTriangles)
                    throw ModelError("root: the model's leaves come to more than " +
                                     std::to_string(mOptions.maxTriangles) + " triangles");
                ApplyAffine(leaf.placement, *mesh);
                if (mServices.prepareOperand) {
                    try {
                        *mesh = mServices.prepareOperand(*mesh, &r.notes);
                    } catch (const std::exception& e) {
                        throw ModelError(leaf.node->path + ": " + e.what());
                    }
                }
                finish(r, *mesh);
                r.milliseconds = leaf.readMs + msSince(start);
                {
                    std::lock_guard<std::mutex> lock(mReportMutex);
                    mOutcome.leafMs += r.milliseconds;
                }
                mSlots[size_t(leaf.slot)] = std::move(mesh);
            } catch (const std::exception& e) {
                fault(int32_t(i), e.what());
            }
        }
    }

    // Mesh files are read before the leaves are made, on the calling thread
    // before any other starts unless the reader may run on several threads:
    // a reader may parse in a child process, and a process forked while
    // other threads hold locks (the allocator's) can hang in the child.
    // A file named by several leaves is read once, its time counted for the
    // first leaf that names it.
    void readFiles(int32_t threads)
    {
        std::vector<Leaf*> first;  // the first leaf of each file
        for (Leaf& leaf : mLeaves)
            if (leaf.node->kind == ModelKind::File && mFiles.try_emplace(leaf.node->file).second)
                first.push_back(&leaf);
        std::atomic<size_t> next{0};
        auto work = [&](int32_t) {
            for (size_t i = next++; i < first.size(); i = next++) {
                const Clock::time_point start = Clock::now();
                ReadFile& file = mFiles.at(first[i]->node->file);
                try {
                    if (!mServices.readSolid)
                        throw std::runtime_error("mesh files cannot be read here");
                    file.mesh = std::make_shared<const SingleMesh>(mServices.readSolid(first[i]->node->file));
                } catch (const std::exception& e) {
                    file.fault = e.what();
                }
                first[i]->readMs = msSince(start);
            }
        };
        if (mServices.readsInParallel)
            parallel(std::min(threads, int32_t(first.size())), work);
        else
            work(0);
    }

    SingleMesh makeLeaf(const Leaf& leaf)
    {
        const ModelNode& n = *leaf.node;
        if (n.kind != ModelKind::File)
            return BuildLeafMesh(n);
        const ReadFile& file = mFiles.at(n.file);
        if (!file.mesh)
            throw ModelError(n.path + ".file: " + file.fault);
        return *file.mesh;
    }

    // The node's report from its result, and the caller's copy of it.
    void finish(NodeReport& r, const SingleMesh& mesh)
    {
        r.triangles = mesh.triangleCount();
        if (mServices.measure)
            r.measure = mServices.measure(mesh);
        if (mOptions.keep) {
            std::lock_guard<std::mutex> lock(mKeepMutex);
            mOptions.keep(r, mesh);
        }
        // An operation of one child has its child's result; nothing else
        // writes its report.
        for (auto up = mAliasOf.find(r.index); up != mAliasOf.end(); up = mAliasOf.find(up->second)) {
            NodeReport& parent = mOutcome.nodes[size_t(up->second)];
            parent.triangles = r.triangles;
            parent.measure = r.measure;
            if (mOptions.keep) {
                std::lock_guard<std::mutex> lock(mKeepMutex);
                mOptions.keep(parent, mesh);
            }
        }
    }

    void runSteps()
    {
        CSGOperation op;
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mWake.wait(lock, [this] { return !mReady.empty() || mRunning == 0; });
            if (mReady.empty())
                return;  // nothing ready and nothing running: all done
            const int32_t id = mReady.top();
            mReady.pop();
            ++mRunning;
            Step& s = mSteps[size_t(id)];
            const std::shared_ptr<const SingleMesh> a = mSlots[size_t(s.a)], b = mSlots[size_t(s.b)];
            lock.unlock();

            std::shared_ptr<const SingleMesh> out;
            if (a && b)
                out = runBoolean(op, s, *a, *b, id);
            lock.lock();
            mSlots[size_t(s.out)] = out;
            for (int32_t slot : {s.a, s.b})
                if (--mReaders[size_t(slot)] == 0)
                    mSlots[size_t(slot)].reset();
            // A failed Boolean still releases its readers, with an empty
            // slot that makes them skip; the fault is already kept.
            for (int32_t user : mUsers[size_t(s.out)])
                if (--mSteps[size_t(user)].waiting == 0)
                    mReady.push(user);
            --mRunning;
            mWake.notify_all();
        }
    }

    std::shared_ptr<const SingleMesh> runBoolean(CSGOperation& op, const Step& s, const SingleMesh& a,
                                                 const SingleMesh& b, int32_t id)
    {
        NodeReport& r = mOutcome.nodes[size_t(s.node)];
        const Clock::time_point start = Clock::now();
        ThreadLog log;
        SingleMesh plain("result");
        // The library reads its operands and never writes them.
        const int32_t status = op.ExecuteCSGOperation(s.kind, const_cast<SingleMesh*>(&a),
                                                      const_cast<SingleMesh*>(&b), &plain);
        if (status < 0) {
            fault(int32_t(mLeaves.size()) + id,
                  r.path + ": the library rejected a Boolean of this node (status " + std::to_string(status) +
                      (log.joined().empty() ? ")" : "): " + log.joined()));
            return nullptr;
        }
        auto out = std::make_shared<SingleMesh>("result");
        std::string warning;
        if (mOptions.raw) {
            *out = plain;
        } else if (MakeConformingResult(op, plain, out.get()) != 1) {
            warning = "the conforming form of a Boolean could not be built" +
                      (log.joined().empty() ? std::string() : " (" + log.joined() + ")") +
                      "; the library's plain form is passed on";
        }
        const double ms = msSince(start);
        {
            std::lock_guard<std::mutex> lock(mReportMutex);
            r.milliseconds += ms;
            r.booleans += 1;
            mOutcome.booleanMs += ms;
            if (!warning.empty())
                r.warnings.push_back(warning);
        }
        // A node's last Boolean runs after all its others: nothing else
        // writes the node's report now.
        if (s.last)
            finish(r, *out);
        return out;
    }

    const ModelServices& mServices;
    const ModelOptions& mOptions;
    ModelOutcome mOutcome;

    std::vector<Leaf> mLeaves;
    std::vector<Step> mSteps;
    std::vector<std::shared_ptr<const SingleMesh>> mSlots;
    std::map<int32_t, int32_t> mAliasOf;
    std::map<std::string, ReadFile> mFiles;  // by name, read before the leaves are made  // a node -> the operation whose only child it is
    std::vector<int32_t> mReaders;
    std::vector<std::vector<int32_t>> mUsers;  // steps reading each slot

    std::atomic<size_t> mNextLeaf{0};
    std::atomic<int64_t> mLeafTriangles{0};
    std::mutex mMutex;
    std::mutex mReportMutex;
    std::mutex mKeepMutex;
    std::condition_variable mWake;
    std::priority_queue<int32_t, std::vector<int32_t>, std::greater<int32_t>> mReady;
    int32_t mRunning = 0;
    std::vector<std::pair<int32_t, std::string>> mFaults;
};

}  // namespace

ModelOutcome EvaluateModel(const ModelNode& root, const ModelServices& services, const ModelOptions& options)
{
    Evaluation e(services, options);
    return e.run(root);
}

ModelOutcome EvaluateModel(const nlohmann::json& document, const std::string& baseDir, const ModelServices& services,
                           const ModelOptions& options)
{
    return EvaluateModel(ParseModel(document, baseDir), services, options);
}

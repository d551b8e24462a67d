// Evaluation in process: the bound on the leaves' triangles, the reports of
// operations of one child, and faults of leaves and of the library found
// the same way whatever the threads.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "mesh_checks.h"
#include "model_eval.h"

using nlohmann::json;

namespace {

json Model(const json& root) { return {{"meshcsg_model", 1}, {"root", root}}; }

}  // namespace

TEST(ModelEvaluation, LeavesBeyondTheTriangleBoundStopTheModel)
{
    json spheres = json::array();
    for (int i = 0; i < 8; ++i)
        spheres.push_back({{"sphere", {{"segments", 64}}}, {"transform", {{"translate", {3 * i, 0, 0}}}}});
    for (int threads : {1, 4}) {
        ModelOptions options;
        options.threads = threads;
        // By this count a sphere of 64 segments has 64 * 2 * 31 = 3968 triangles, so the bound is
        // 19840 while the eight leaves together need 31744.
        options.maxTriangles = 5 * 64 * 2 * 31;  // five spheres' worth
        try {
            EvaluateModel(Model({{"union", spheres}}), "", ModelServices{}, options);
            ADD_FAILURE() << "no fault";
        } catch (const ModelError& e) {
            // The message names the root and the bound, not the leaf that crossed it, so one text
            // must fit both thread counts.
            EXPECT_EQ(std::string(e.what()), "root: the model's leaves come to more than 19840 triangles");
        }
    }
}

TEST(ModelEvaluation, OperationsOfOneChildReportTheirChild)
{
    // Three nested nodes: a union holding only an intersection, which holds only a box.
    const json model = Model({{"union", {{{"intersection", {{{"box", {{"size", 2}}}}}}}}}});
    ModelOptions options;
    std::vector<int32_t> kept;
    options.keep = [&](const NodeReport& n, const SingleMesh& m) {
        kept.push_back(n.index);
        EXPECT_EQ(m.triangleCount(), 12);
    };
    const ModelOutcome out = EvaluateModel(model, "", ModelServices{}, options);
    // The root has index 0 and the box index 2, so this order means a child is handed over before
    // its parent.
    EXPECT_EQ(kept, (std::vector<int32_t>{2, 1, 0}));  // each node once, as soon as its result is known
    ASSERT_EQ(out.nodes.size(), 3u);
    for (const NodeReport& n : out.nodes)
        EXPECT_EQ(n.triangles, 12) << n.path;
    // With a single child there is nothing to combine, so neither operation may count as a
    // boolean.
    EXPECT_EQ(out.booleans, 0);
    // A box of edge 2 has volume 2 * 2 * 2 = 8.
    EXPECT_NEAR(meshtest::SignedVolume(out.mesh), 8.0, 1e-6);
}

TEST(ModelEvaluation, TheFirstFaultyLeafIsReportedWhateverTheThreads)
{
    json parts = json::array();
    // Two leaves get a negative radius, so that with several threads leaf 31 could fail before
    // leaf 13; the report must still name 13.
    for (int i = 0; i < 40; ++i)
        parts.push_back({{"cylinder", {{"r", i == 13 || i == 31 ? -1 : 1}}}, {"transform", {{"translate", {3 * i, 0, 0}}}}});
    for (int threads : {1, 3, 8}) {
        ModelOptions options;
        options.threads = threads;
        try {
            EvaluateModel(Model({{"union", parts}}), "", ModelServices{}, options);
            ADD_FAILURE() << "no fault";
        } catch (const ModelError& e) {
            EXPECT_EQ(std::string(e.what()), "root.union[13].cylinder.r: must be a positive number no larger than 1e30");
        }
    }
}

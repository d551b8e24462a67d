/*
 * Judges meshes as solids and puts what it finds, along with the library's log messages, into
 * sentences for a user. CheckSolid and ResultProblems each collect faults in a list, where an
 * empty list means nothing was found. PrepareOperand passes UniteWithLibrary to PrepareSolid as
 * its unite step; that step runs RunOperation, which calls back into DescribeLibraryMessages here
 * to word its log. Nothing is kept between calls.
 */
#include "solid_check.h"

#include "merge_distance.h"

#include <cmath>
#include <cstdio>

#include <meshcsg/CSGOperation.h>

#include "operation.h"
#include "triangle_tree.h"

namespace {

// With a start position of 0, rfind tries the prefix only at the front and does not scan the rest
// of the message.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Six significant digits: -0.5 stays "-0.5", and -1234567 becomes "-1.23457e+06".
std::string signedVolumeText(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// One library message told for a user; empty for a message that says
// nothing a user can act on.
std::string describe(const std::string& m)
{
    // The colon and space belong to both prefixes, so cutting a prefix off leaves the bare
    // sentence.
    static const char* const kOperation = "CSGOperation::ExecuteCSGOperation: ";
    static const char* const kConforming = "MakeConformingResult: ";
    if (startsWith(m, kOperation)) {
        const std::string what = m.substr(std::string(kOperation).size());
        if (what.find("single precision cannot tell them apart") != std::string::npos)
            return "the surfaces meet where single precision cannot tell them apart: the solids differ too much "
                   "in size for where they are; move them nearer the origin, or scale them alike";
        if (what.find("the operation failed") != std::string::npos)
            return "the operation failed inside the library (out of memory or an internal error); check both "
                   "operands, or try again with simpler ones";
        // The input messages are English sentences naming the mesh and the fault.
        return what + "; check the operand";
    }
    if (startsWith(m, kConforming))
        return "the conforming form could not be built (" + m.substr(std::string(kConforming).size()) +
               "); the library's plain form is used";
    // Any other English sentence after a member's name ("Class::member: ..."): the sentence.
    const size_t colon = m.find(": "), scope = m.find("::");
    // The bytes are read as unsigned char because a signed char would make UTF-8 bytes from 0x80
    // up negative, and they would pass as ASCII.
    bool ascii = true;
    for (unsigned char c : m)
        ascii = ascii && c < 0x80;
    // A missing "::" gives npos, the largest size_t, so scope < colon fails. The first space must
    // come after the "::", which ties it to the first word. In "Mesh::read: bad index" scope is 4,
    // colon 10 and the first space 11, so "bad index" is returned.
    if (ascii && scope < colon && colon != std::string::npos && m.find(' ') > scope)
        return m.substr(colon + 2);
    // Everything else comes from cutting single triangles: a piece that was
    // too thin or too nearly parallel to cut cleanly.
    return "a triangle could not be cut cleanly where the surfaces meet (nearly parallel or very thin pieces); "
           "the result may have small gaps there: check that it is closed, or move one operand by a tiny amount";
}

}  // namespace

std::string VerdictMeaning(int32_t verdict)
{
    switch (verdict) {
    case 1: return "usable";
    case 0: return "no mesh";
    case -1: return "no positions or no triangles";
    case -2: return "a triangle has no normal (collinear or coinciding corners, or a corner farther than 1e9 from zero)";
    default: return "unknown verdict";
    }
}

// An empty list gives the prefix with nothing after it, so call this only when there are faults.
std::string UnfitText(const std::vector<std::string>& faults)
{
    std::string all;
    for (const std::string& f : faults)
        all += (all.empty() ? "" : "; ") + f;
    return "unfit as a solid: " + all;
}

std::string LibraryRejectText(int32_t verdict) { return "the library rejects this mesh: " + VerdictMeaning(verdict); }

SolidVerdict CheckSolid(const SingleMesh& mesh, bool closedByIndex)
{
    SolidVerdict v;
    {
        // The inner block destroys the operation object before the further checks run.
        CSGOperation op;
        v.libraryVerdict = op.CheckSingleMesh(const_cast<SingleMesh*>(&mesh));  // only reads it
    }
    // A rejection does not end the check: the faults found below join it in the same list.
    if (v.libraryVerdict != 1)
        v.problems.push_back("the library rejects it (" + VerdictMeaning(v.libraryVerdict) + ")");
    // Finite positions, corners, degenerate triangles, edges, and crossings
    // once the surface is otherwise sound: the operand checks themselves.
    PreparedSolid checked = PrepareSolid(mesh, nullptr, closedByIndex);
    for (const std::string& f : checked.faults)
        v.problems.push_back(f);
    // PrepareSolid may end without statistics; they are then computed here, so that the verdict
    // carries them either way.
    v.stats = checked.hasStats ? checked.stats : ComputeMeshStats(mesh);
    const MeshStats& m = v.stats;
    // The sign of the volume tells the winding only for a closed, consistently wound surface; with
    // a gap it would depend on where the origin lies. A unit cube gives 1 wound outward and -1
    // reversed. A volume of exactly zero is reported too, while isfinite keeps out NaN, which the
    // negated comparison would let through.
    if (m.misorientedEdges == 0 && m.closed() && std::isfinite(m.volume) && !(m.volume > 0.0))
        v.problems.push_back("wound inward (signed volume " + signedVolumeText(m.volume) + ")");
    return v;
}

// `stats` must have been computed from this same `result`, as the edge counts are taken from it
// unchecked.
std::vector<std::string> ResultProblems(const SingleMesh& result, const MeshStats& stats, bool oneSided)
{
    std::vector<std::string> problems;
    if (!oneSided && result.triangleCount() > 0) {
        if (stats.openEdges > 0)
            problems.push_back("not closed: " + std::to_string(stats.openEdges) +
                               (stats.openEdges == 1 ? " open edge" : " open edges"));
        if (stats.nonManifoldEdges > 0)
            problems.push_back(std::to_string(stats.nonManifoldEdges) +
                               (stats.nonManifoldEdges == 1 ? " non-manifold edge" : " non-manifold edges") +
                               " (used by more than two triangles)");
    }
    // Crossings among the triangles that have area and name existing corners.
    const std::vector<int64_t> ids = PositionIds(result);
    const int32_t nv = result.vertexCount();
    // Triangle numbers of `result`, in rising order. FindSelfContact reads corners without a range
    // check, so triangles naming a missing vertex must be left out here.
    std::vector<int32_t> usable;
    for (int32_t i = 0; i < result.triangleCount(); ++i) {
        const IndexTriple& t = result.triangleArray[i];
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            // Once false, `ok` stays false for the remaining corners, and the position is read
            // only after its index has passed.
            ok = ok && t[k] >= 0 && t[k] < nv;
            if (ok) {
                const Vector3& p = result.positionArray[t[k]];
                ok = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
            }
        }
        // `ok` comes first because it guards the lookups in `ids`. Ids are compared, not vertex
        // numbers, since two different vertices may lie at one point.
        if (ok && ids[size_t(t[0])] != ids[size_t(t[1])] && ids[size_t(t[1])] != ids[size_t(t[2])] &&
            ids[size_t(t[0])] != ids[size_t(t[2])])
            usable.push_back(i);
    }
    int32_t t1 = 0, t2 = 0;
    // The search stops at one crossing pair, so a surface with many crossings still adds a single
    // sentence.
    if (FindSelfContact(result, ids, usable, &t1, &t2))
        problems.push_back(CrossingText(t1, t2));
    return problems;
}

// `why` is written only when this returns false, whereas `united` is assigned either way.
bool UniteWithLibrary(const SingleMesh& a, const SingleMesh& b, SingleMesh* united, std::string* why)
{
    const OperationOutcome o = RunOperation(CSG_Union, a, b, false, united);
    if (o.status < 0) {
        std::string told;
        for (const std::string& d : DescribeLibraryMessages(o.messages))
            told += (told.empty() ? "" : "; ") + d;
        *why = told.empty() ? "the library refused" : told;
        return false;
    }
    return true;
}

PreparedSolid PrepareOperand(const SingleMesh& solid, const std::string& mergeOption, bool closedByIndex)
{
    PreparedSolid prepared = PrepareSolid(solid, UniteWithLibrary, closedByIndex);
    // This has to follow PrepareSolid, because the hint is appended to a fault sentence already in
    // the list. The distance is sought on the mesh as it was given.
    AddClosingHint(solid, prepared.faults, mergeOption);
    return prepared;
}

// Sentences keep the order in which they first occur. They are compared after wording, so
// different cutting messages that share the general sentence are told once.
std::vector<std::string> DescribeLibraryMessages(const std::vector<std::string>& messages)
{
    std::vector<std::string> out;
    for (const std::string& m : messages) {
        const std::string d = describe(m);
        // An empty description starts out as seen, which drops it.
        bool seen = d.empty();
        for (const std::string& o : out)
            seen = seen || o == d;
        if (!seen)
            out.push_back(d);
    }
    return out;
}

#include "cutting/cut_intersect_meshes.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "classify/split_coplanar_tris.h"
#include "cutting/coplanar_seams.h"
#include "cutting/cut_trace.h"
#include "cutting/seam_cut.h"
#include "geometry/plane_side.h"
#include "geometry/tolerances.h"
#include "geometry/tri_plane.h"
#include "geometry/triangle.h"
#include "mesh/repeated_triangles.h"
#include "mesh/tri_box_tree.h"
#include "mesh/tri_tri_contact.h"
#include "mesh/triangle_access.h"
#include "splitter/tri_splitter.h"

#ifdef MESHCSG_CUT_TRACE
#include <cstdio>

CutTrace& TheCutTrace()
{
    static CutTrace trace;
    return trace;
}

void ReportCutTrace()
{
    const CutTrace& t = TheCutTrace();
    std::fprintf(stderr,
                 "cut trace: %lld along seams, %lld by planes, %lld coplanar (planes: %lld unclear meetings, %lld "
                 "in-plane meetings of triangles with no partners, %lld seam sets refused: %lld points, %lld near "
                 "corners, %lld sides, %lld faces, %lld outlines, %lld triangles)\n",
                 (long long)t.alongSeams, (long long)t.byPlanes, (long long)t.coplanar, (long long)t.unclear,
                 (long long)t.inPlaneNotPartner, (long long)t.refused, (long long)t.refusedPoints,
                 (long long)t.refusedNearCorner, (long long)t.refusedSides, (long long)t.refusedFaces,
                 (long long)t.refusedOutline, (long long)t.refusedTriangles);
}
#endif

namespace {

void PieceCorners(const CTriangle& t, float out[3][3])
{
    for (int c = 0; c < 3; ++c) {
        out[c][0] = t.vertex[c].x;
        out[c][1] = t.vertex[c].y;
        out[c][2] = t.vertex[c].z;
    }
}

// Box of a piece's corners widened by pad, as the boxes of whole triangles
// are for the contact search.
TriBox PieceBox(const float p[3][3], float pad)
{
    TriBox b;
    for (int k = 0; k < 3; ++k) {
        b.mn[k] = std::min(p[0][k], std::min(p[1][k], p[2][k])) - pad;
        b.mx[k] = std::max(p[0][k], std::max(p[1][k], p[2][k])) + pad;
    }
    return b;
}

// A triangle of the cutter mesh that touches the triangle being cut.
struct Cutter {
    float corners[3][3];
    TriBox box;  // widened by the pad
    CTriPlane plane;
    // The plane-side band of the cut: the crossing band where the cutter
    // meets the triangle being cut at a small angle (within
    // kCoplanarCandidateAngle) without lying in its plane by the coplanarity
    // rule, so that such faces part along their real intersection; else the
    // call's band.
    double band;
};

// Whether every corner of the piece lies on the plane within the band: such
// a piece has nothing to be cut off.
bool InPlane(const CTriangle& piece, const CTriPlane& plane, double band)
{
    CornerSides sides;
    SidesOfCorners(plane, piece.vertex, band, sides);
    return sides.side[0] == 0 && sides.side[1] == 0 && sides.side[2] == 0;
}

// A piece still to be cut, with the cutters that touch it: entries
// [first, last) of the pool.
struct Pending {
    CTriangle piece;
    size_t first, last;
};

// Lists reused for every triangle, so that cutting allocates only while they grow.
struct Scratch {
    TriangleList working;
    TriangleList fresh;
    TriangleList split;  // the pieces of one piece's split
    std::vector<int32_t> candidates;
    std::vector<Cutter> cutters;
    std::vector<int32_t> pool;
    std::vector<Pending> stack;
    std::vector<std::pair<size_t, size_t>> ranges;
    std::vector<float> median;
    std::vector<SeamSegment> seams;
    std::vector<Partner> partners;                 // cutters in the plane of the triangle cut, sharing area
    std::vector<Partner> touching;                 // and those touching it only
    PartnerSeamScratch partnerSeams;
    TriangleList cut;                              // the pieces of one seam cut
    TriangleList uncovered;                        // the uncovered pieces of one coplanar split
    SeamScratch seamScratch;
    CoplanarPartnerSplit partnerSplit;
    std::vector<int32_t> faceFirst;
    // Per face of one seam cut: its largest piece and that piece's area, its
    // cover.
    std::vector<int32_t> faceLargest;
    std::vector<double> faceLargestArea;
    std::vector<int8_t> faceCover;
};

// Up to this many cutters, a triangle's pieces are kept in one list that
// every cutter walks; beyond it, each piece carries the cutters that touch it.
constexpr size_t kSpatialFrom = 16;
// Pieces touched by more cutters than this are cut so that the cutters
// divide evenly between the sides.
constexpr size_t kBalanceFrom = 8;

bool Touches(const CTriangle& p, const Cutter& c, float pad)
{
    float piece[3][3];
    PieceCorners(p, piece);
    if (!PieceBox(piece, pad).Overlaps(c.box))
        return false;
    const float (*k)[3] = c.corners;
    return HostTriTriCode(piece, k) != 0;
}

// Splits w's piece by `plane` into s.split, oriented like `reference`, and
// gives each piece the cutters of pool[from, w.last) that touch it (ranges
// in s.ranges). Returns the largest of those counts.
size_t SplitAndFilter(const Pending& w, const CTriPlane& plane, double band, const TrianglePlane& home, size_t from,
                      const Vector3& reference, float pad, Scratch& s)
{
    s.split.clear();
    CTriSplitter::SplitOneTriByPlane(w.piece, plane, band, &home, s.split, s.split);
    CTriSplitter::OrientTriList(s.split, reference);
    s.ranges.clear();
    size_t most = 0;
    for (const CTriangle& sub : s.split) {
        const size_t begin = s.pool.size();
        for (size_t j = from; j < w.last; ++j) {
            const int32_t c = s.pool[j];
            if (Touches(sub, s.cutters[size_t(c)], pad))
                s.pool.push_back(c);
        }
        s.ranges.emplace_back(begin, s.pool.size());
        most = std::max(most, s.pool.size() - begin);
    }
    return most;
}

void PushSplit(Scratch& s)
{
    for (size_t i = 0; i < s.split.size(); ++i)
        s.stack.push_back(Pending{s.split[i], s.ranges[i].first, s.ranges[i].second});
}

// An axis plane across w's piece through the median of its cutters' box
// centres, along the axis where they spread most; false when that median
// does not lie well inside the piece.
bool MedianPlane(const Pending& w, Scratch& s, CTriPlane& out)
{
    float lo[3], hi[3], clo[3], chi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(w.piece.vertex[0][k], std::min(w.piece.vertex[1][k], w.piece.vertex[2][k]));
        hi[k] = std::max(w.piece.vertex[0][k], std::max(w.piece.vertex[1][k], w.piece.vertex[2][k]));
        clo[k] = INFINITY;
        chi[k] = -INFINITY;
    }
    for (size_t j = w.first; j < w.last; ++j) {
        const TriBox& b = s.cutters[size_t(s.pool[j])].box;
        for (int k = 0; k < 3; ++k) {
            const float c = 0.5f * (b.mn[k] + b.mx[k]);
            clo[k] = std::min(clo[k], c);
            chi[k] = std::max(chi[k], c);
        }
    }
    int axis = -1;
    for (int k = 0; k < 3; ++k)
        if (hi[k] > lo[k] && (axis < 0 || chi[k] - clo[k] > chi[axis] - clo[axis]))
            axis = k;
    if (axis < 0)
        return false;
    s.median.clear();
    for (size_t j = w.first; j < w.last; ++j) {
        const TriBox& b = s.cutters[size_t(s.pool[j])].box;
        s.median.push_back(0.5f * (b.mn[axis] + b.mx[axis]));
    }
    std::nth_element(s.median.begin(), s.median.begin() + std::ptrdiff_t(s.median.size() / 2), s.median.end());
    const float at = s.median[s.median.size() / 2];
    const float margin = 0.1f * (hi[axis] - lo[axis]);
    if (!(at > lo[axis] + margin && at < hi[axis] - margin))
        return false;
    // Three points of the plane at `at` across the axis, exact in float.
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    Vector3 p0, p1, p2;
    p0[axis] = p1[axis] = p2[axis] = at;
    p0[u] = lo[u];
    p0[v] = lo[v];
    p1[u] = hi[u] + 1.0f;
    p1[v] = lo[v];
    p2[u] = lo[u];
    p2[v] = hi[v] + 1.0f;
    out.SetPoints(p0, p1, p2);
    return true;
}

// The cut of one triangle by many cutters: each piece is cut by the first
// cutter that touches it and hands the later ones that touch them to its
// pieces, so a cutter meets only the pieces near it. Where a cut would leave
// most cutters with one piece (cutters along a curve, each plane missing the
// others), an axis plane through the median of the cutters divides the piece
// instead. Appends the final pieces to out; false when none is left.
bool CutSpatially(const CTriangle& whole, float pad, TriangleList& out, Scratch& s)
{
    s.pool.clear();
    for (int32_t c = 0; c < int32_t(s.cutters.size()); ++c)
        s.pool.push_back(c);
    s.stack.clear();
    s.stack.push_back(Pending{whole, 0, s.pool.size()});
    const size_t before = out.size();
    const TrianglePlane home(whole.vertex[0], whole.vertex[1], whole.vertex[2]);
    CTriPlane across;
    while (!s.stack.empty()) {
        const Pending w = s.stack.back();
        s.stack.pop_back();
        if (w.first == w.last) {
            out.push_back(w.piece);
            continue;
        }
        const Cutter& cutter = s.cutters[size_t(s.pool[w.first])];
        const CTriPlane& plane = cutter.plane;
        if (InPlane(w.piece, plane, cutter.band)) {
            // Lying in the cutting plane, the piece has nothing to be cut off.
            s.stack.push_back(Pending{w.piece, w.first + 1, w.last});
            continue;
        }
        const size_t count = w.last - w.first;
        const size_t mark = s.pool.size();
        if (count > kBalanceFrom) {
            const size_t most = SplitAndFilter(w, plane, cutter.band, home, w.first + 1, whole.normal, pad, s);
            if (count - most >= std::max<size_t>(2, count / 8)) {
                PushSplit(s);
                continue;
            }
            s.pool.resize(mark);
            if (MedianPlane(w, s, across)) {
                const size_t half =
                    SplitAndFilter(w, across, tol::CallScale().PlaneSide(), home, w.first, whole.normal, pad, s);
                if (s.split.size() >= 2 && half < count) {
                    PushSplit(s);
                    continue;
                }
            }
            s.pool.resize(mark);
        }
        SplitAndFilter(w, plane, cutter.band, home, w.first + 1, whole.normal, pad, s);
        PushSplit(s);
    }
    return out.size() > before;
}

// The segments where triangle `whole` of the source meets the cutter's
// triangles `candidates`, into s.seams; false where one of them cannot be
// told, so that the triangle is cut by planes. A cutter lying in whole's
// plane adds the parts of its edges inside whole when `coplanar` (whole is
// a triangle lying in a face of the other solid), and is kept in
// s.partners; otherwise it makes the meeting unclear. interior(k): the
// triangle across whole's side k lies in its plane (InteriorSides).
bool SeamsOf(const CTriangle& whole, const SingleMesh& cutter, bool sourceFirst, double band, bool coplanar,
             int32_t cutterTailFrom, const std::function<bool(int)>& interior, Scratch& s)
{
    s.seams.clear();
    s.partners.clear();
    s.touching.clear();
    const ViewOverlapTest inWholeView(whole.vertex);
    const double planeBand = tol::CallScale().PlaneSide();
    const CoplanarTest inWholePlane(whole.vertex);
    for (int32_t j : s.candidates) {
        const IndexTriple& t = cutter.triangleArray[j];
        const Vector3 other[3] = {cutter.positionArray[t[0]], cutter.positionArray[t[1]], cutter.positionArray[t[2]]};
        // Around a fan's centre or along a shared rim most candidates of a
        // triangle in a face of the other solid touch it only at its corners
        // or along its sides, with no corner of their own on it: they meet
        // it nowhere that a cut could tell.
        // (Where that test had to look, it told whether u shares area with
        // whole: `shared`, taken once.)
        bool shared = false;
        if (coplanar && inWholeView.TouchesFromBeyond(other, &shared))
            continue;
        SeamSegment seg;
        // In one plane by the call's coplanarity rule, the rule by which the
        // contact search sorted the pair: partners, not crossings.
        // Pairs in one plane are both in the tails (the contact search put
        // them there): only a coplanar triangle has partners, among the
        // cutter's tail.
        const bool partner = coplanar && j >= cutterTailFrom && inWholePlane.With(other, planeBand);
        const Meeting m = partner       ? Meeting::kCoplanar
                          : sourceFirst ? MeetTriangles(whole.vertex, other, band, &seg)
                                        : MeetTriangles(other, whole.vertex, band, &seg);
        if (m == Meeting::kUnclear) {
            MESHCSG_TRACE_CUT(unclear);
            return false;
        }
        if (m == Meeting::kCoplanar && !coplanar) {
            MESHCSG_TRACE_CUT(inPlaneNotPartner);
            return false;
        }
        if (m == Meeting::kSegment)
            s.seams.push_back(seg);
        // A partner that only touches whole (along a side, at a corner)
        // covers nothing of it and cuts nothing off it: only its corners
        // on whole's sides count.
        if (m == Meeting::kCoplanar)
            ((shared || inWholeView.Overlaps(other)) ? s.partners : s.touching)
                .push_back({{other[0], other[1], other[2]}});
    }
    // A triangle that nothing crosses lying within one partner (a face and
    // its copy) is covered whole: no partner edge runs through it.
    if (s.seams.empty() && WithinOnePartner(whole.vertex, s.partners))
        return true;
    PartnerSeams(whole.vertex, sourceFirst ? 0 : 1, s.partners, s.touching, interior, s.partnerSeams, s.seams);
    return true;
}

// The cutters of `cutter` among s.candidates that touch `piece`, in index
// order, into s.cutters.
void GatherCutters(const CTriangle& piece, const SingleMesh& cutter, float pad, Scratch& s,
                   const CoplanarTest* inPlane = nullptr, int32_t planeFrom = INT32_MAX)
{
    const double band = tol::CallScale().PlaneSide();
    const double crossingBand = tol::CallScale().CrossingSide();
    const double nearlyParallel = std::cos(tol::kCoplanarCandidateAngle);
    float corners[3][3];
    PieceCorners(piece, corners);
    const TriBox box = PieceBox(corners, pad);
    CTriangle cutTri;
    s.cutters.clear();
    for (int32_t j : s.candidates) {
        Cutter c;
        c.box = TriangleBox(cutter, j, pad);
        if (!box.Overlaps(c.box))
            continue;
        // A cutter in the plane of the triangle the piece lies in cuts
        // nothing off it.
        if (inPlane && j >= planeFrom) {
            const IndexTriple& t = cutter.triangleArray[j];
            const Vector3 u[3] = {cutter.positionArray[t[0]], cutter.positionArray[t[1]], cutter.positionArray[t[2]]};
            if (inPlane->With(u, band))
                continue;
        }
        LoadTriangleCorners(cutter, j, c.corners);
        if (HostTriTriCode(corners, c.corners) == 0)
            continue;
        cutTri.SetFromMesh(&cutter, j);
        c.plane.SetFromTriangle(&cutTri);
        // Only planes meeting at a small angle move the seam far along
        // the faces when a corner within the band is put on the plane.
        const double cosine = std::fabs(double(piece.normal.dotProduct(cutTri.normal)));
        c.band = cosine >= nearlyParallel && !CoplanarPair(piece.vertex, cutTri.vertex, band) ? crossingBand : band;
        s.cutters.push_back(c);
    }
}

// Cuts `whole` by the planes of s.cutters and appends its pieces to out.
void CutByPlanes(const CTriangle& whole, float pad, TriangleList& out, Scratch& s)
{
    if (s.cutters.size() > kSpatialFrom) {
        if (!CutSpatially(whole, pad, out, s))
            out.push_back(whole);
        return;
    }
    const TrianglePlane home(whole.vertex[0], whole.vertex[1], whole.vertex[2]);
    float piece[3][3];
    s.working.clear();
    for (const Cutter& c : s.cutters) {
        s.fresh.clear();
        // An empty working list stands for the whole triangle.
        if (s.working.empty())
            s.working.push_back(whole);
        while (!s.working.empty()) {
            const CTriangle p = s.working.back();
            s.working.pop_back();
            PieceCorners(p, piece);
            // Widened boxes that miss each other: the piece cannot touch
            // the cutter, and passes on without the overlap test.
            if (!PieceBox(piece, pad).Overlaps(c.box) || HostTriTriCode(piece, c.corners) == 0) {
                s.fresh.push_back(p);
            } else if (InPlane(p, c.plane, c.band)) {
                // Lying in the cutting plane, the piece has nothing to be cut
                // off: splitting it would only lose it.
                s.fresh.push_back(p);
            } else {
                // The split turns everything in the lists it fills to wind
                // like the piece it cuts. A sliver's normal is rounding noise
                // and may point anywhere, so the pieces of one split get a
                // list of their own and are turned to wind like the whole
                // triangle; the pieces already cut stay as they are.
                s.split.clear();
                CTriSplitter::SplitOneTriByPlane(p, c.plane, c.band, &home, s.split, s.split);
                CTriSplitter::OrientTriList(s.split, whole.normal);
                s.fresh.insert(s.fresh.end(), s.split.begin(), s.split.end());
            }
        }
        s.working.swap(s.fresh);
    }
    if (s.working.empty())
        out.push_back(whole);
    else
        out.insert(out.end(), s.working.begin(), s.working.end());
}

// Where the pieces of one source go: `out` (and, with faces, the first
// piece of each piece's face), or for the triangles of the tail when they
// lie in faces of the other solid, `cover` for the parts it covers.
struct Sink {
    TriangleList& out;
    std::vector<int32_t>* faces;
    CoplanarCover* cover;
    // Pieces cut by planes are faces of their own.
    void OwnFaces()
    {
        if (faces)
            while (faces->size() < out.size())
                faces->push_back(int32_t(faces->size()));
    }
};

// Hands on the pieces of `whole` that CutAlongSeams appended to s.cut:
// covered ones to the cover, the rest to the sink's out, each naming the
// first piece of its face. No outline of the partners runs through a face of
// the cut, so a face is covered or not as a whole. Its largest piece decides:
// an outline within a float rounding of a side of whole lies on that side and
// cuts nothing, and a sliver beside it may read either way.
void TakeSeamPieces(const CTriangle& whole, bool coplanar, Sink& sink, Scratch& s)
{
    sink.OwnFaces();
    std::vector<int32_t>& firstOf = s.faceFirst;
    firstOf.clear();
    const std::vector<int32_t>& faceOf = s.seamScratch.pieceFace;
    std::vector<int32_t>& largest = s.faceLargest;
    std::vector<double>& largestArea = s.faceLargestArea;
    largest.clear();
    largestArea.clear();
    if (coplanar)
        for (size_t k = 0; k < s.cut.size(); ++k) {
            const size_t f = size_t(faceOf[k]);
            if (f >= largest.size()) {
                largest.resize(f + 1, -1);
                largestArea.resize(f + 1, -1.0);
            }
            const Vector3* v = s.cut[k].vertex;
            const double area = double((v[1] - v[0]).crossProduct(v[2] - v[0]).length());
            if (area > largestArea[f]) {
                largestArea[f] = area;
                largest[f] = int32_t(k);
            }
        }
    s.faceCover.assign(largest.size(), 0);
    for (size_t f = 0; f < largest.size(); ++f)
        if (largest[f] >= 0)
            s.faceCover[f] = int8_t(CoverOf(whole, s.cut[size_t(largest[f])], s.partners));
    for (size_t k = 0; k < s.cut.size(); ++k) {
        const CTriangle& piece = s.cut[k];
        const size_t f = size_t(faceOf[k]);
        const Cover cover = coplanar ? Cover(s.faceCover[f]) : Cover::kNone;
        if (cover != Cover::kNone) {
            if (sink.cover)
                (cover == Cover::kSame ? sink.cover->same : sink.cover->opposite).push_back(piece);
            continue;
        }
        if (f >= firstOf.size())
            firstOf.resize(f + 1, -1);
        if (firstOf[f] < 0)
            firstOf[f] = int32_t(sink.out.size());
        sink.out.push_back(piece);
        if (sink.faces)
            sink.faces->push_back(firstOf[f]);
    }
}

// For each triangle of source's tail (from tailFrom on), which of its sides
// bound it against another triangle of the tail lying exactly in its plane
// (bit k for the side from corner k): the triangle across has the side's
// ends, by position, the other way round, nothing else has that side, and
// both lie in one plane across an axis (FlatAxis), where lying in one plane
// is exact and every partner in it lies in it for both alike.
void InteriorSides(const SingleMesh& source, int32_t tailFrom, std::vector<uint8_t>& out)
{
    const int32_t n = source.triangleArray.size();
    out.assign(size_t(n - tailFrom), 0);
    auto end = [&](int32_t i, int k) -> const Vector3& { return source.positionArray[source.triangleArray[i][k % 3]]; };
    // Only triangles lying in a plane across an axis can have such sides.
    std::vector<int8_t> flat(size_t(n - tailFrom), -1);
    size_t count = 0;
    for (int32_t i = tailFrom; i < n; ++i)
        if (TriangleIndicesValid(source, i)) {
            const Vector3 a[3] = {end(i, 0), end(i, 1), end(i, 2)};
            flat[size_t(i - tailFrom)] = int8_t(FlatAxis(a));
            count += flat[size_t(i - tailFrom)] >= 0 ? 3 : 0;
        }
    if (count == 0)
        return;
    size_t slots = 16;
    while (slots < 2 * count)
        slots *= 2;
    auto bits = [](float f) {
        const float g = f == 0.0f ? 0.0f : f;
        uint32_t b;
        std::memcpy(&b, &g, sizeof b);
        return uint64_t(b);
    };
    auto hashOf = [&](const Vector3& p, const Vector3& q) {
        uint64_t h = bits(p.x) * 0x9e3779b97f4a7c15ull + bits(p.y) * 0xc2b2ae3d27d4eb4full +
                     bits(p.z) * 0x165667b19e3779f9ull + bits(q.x) * 0xd6e8feb86659fd93ull +
                     bits(q.y) * 0xff51afd7ed558ccdull + bits(q.z) * 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 32;
        h *= 0x9e3779b97f4a7c15ull;
        return size_t(h ^ (h >> 29));
    };
    // Directed sides by their ends' positions: the first triangle and corner
    // naming it, and how many do.
    struct Slot {
        int32_t tri = -1;
        int32_t corner = 0;
        int32_t count = 0;
    };
    std::vector<Slot> table(slots);
    auto find = [&](const Vector3& p, const Vector3& q) {
        size_t at = hashOf(p, q) & (slots - 1);
        while (table[at].tri >= 0 &&
               !(end(table[at].tri, table[at].corner) == p && end(table[at].tri, table[at].corner + 1) == q))
            at = (at + 1) & (slots - 1);
        return at;
    };
    std::vector<uint32_t> own(3 * size_t(n - tailFrom), 0);  // each side's slot
    for (int32_t i = tailFrom; i < n; ++i) {
        if (flat[size_t(i - tailFrom)] < 0)
            continue;
        for (int k = 0; k < 3; ++k) {
            const size_t at = find(end(i, k), end(i, k + 1));
            Slot& slot = table[at];
            if (slot.tri < 0)
                slot = Slot{i, k, 0};
            ++slot.count;
            own[3 * size_t(i - tailFrom) + size_t(k)] = uint32_t(at);
        }
    }
    for (int32_t i = tailFrom; i < n; ++i) {
        const int axis = flat[size_t(i - tailFrom)];
        if (axis < 0)
            continue;
        for (int k = 0; k < 3; ++k) {
            if (table[own[3 * size_t(i - tailFrom) + size_t(k)]].count != 1)
                continue;
            const Slot& back = table[find(end(i, k + 1), end(i, k))];
            if (back.tri < 0 || back.count != 1 || back.tri == i)
                continue;
            const Vector3 b[3] = {end(back.tri, 0), end(back.tri, 1), end(back.tri, 2)};
            if (FlatAt(b, axis, end(i, 0)[axis]))
                out[size_t(i - tailFrom)] |= uint8_t(1 << k);
        }
    }
}

// Cuts every triangle of `source` by the planes of the triangles of `cutter`
// it touches and appends the final pieces to `out`. With `bySeams`, a
// triangle is cut along the segments where it meets them instead wherever
// those make a clean cut (sourceFirst: the source is the first mesh). With
// a cover, the triangles of the tail are whole triangles lying in faces of
// the other solid: cut along the outlines of the cutters in their plane as
// well, their covered parts go to the cover, and where the seams make no
// clean cut they are split by their partners and cut by planes as the
// uncovered pieces of the split.
void CutSource(const SingleMesh& source, const SingleMesh& cutter, float pad, int32_t* tail, int32_t cutterTailFrom,
               TriangleList& out, Scratch& s, bool bySeams = false, bool sourceFirst = true,
               std::vector<int32_t>* faces = nullptr, CoplanarCover* cover = nullptr)
{
    Sink sink{out, faces, cover};
    const int32_t tailFrom = tail ? *tail : INT32_MAX;
    if (tail)
        *tail = -1;
    TriBoxTree cutterTree;
    cutterTree.Build(cutter, pad);
    RepeatFilter repeats(cutter);
    CTriangle wholeTri;
    const double crossingBand = tol::CallScale().CrossingSide();
    // The table of interior sides is built when a triangle first asks for
    // one: most cuts never do.
    std::vector<uint8_t> interiorSides;
    bool interiorBuilt = false;
    int32_t asking = 0;
    const std::function<bool(int)> interior = [&](int k) {
        if (!bySeams || !cover || asking < tailFrom || k < 0 || k > 2)
            return false;
        if (!interiorBuilt) {
            InteriorSides(source, tailFrom, interiorSides);
            interiorBuilt = true;
        }
        const size_t at = size_t(asking - tailFrom);
        return at < interiorSides.size() && ((interiorSides[at] >> k) & 1) != 0;
    };
    for (int32_t i = 0; i < source.triangleArray.size(); ++i) {
        if (tail && i == tailFrom)
            *tail = static_cast<int32_t>(out.size());
        if (!TriangleIndicesValid(source, i))
            continue;
        wholeTri.SetFromMesh(&source, i);
        asking = i;
        s.candidates.clear();
        cutterTree.QuerySorted(TriangleBox(source, i, pad), s.candidates);
        // Copies of one cutter cut along the same segments: one of them does.
        repeats.Drop(s.candidates);
        const bool inTail = i >= tailFrom;
        const bool coplanar = inTail && cover;
        // Without a cover, the uncovered pieces of coplanar triangles (the
        // tail) meet their partners in their own plane: they are cut by
        // planes.
        if (bySeams && (!inTail || coplanar) &&
            SeamsOf(wholeTri, cutter, sourceFirst, crossingBand, coplanar, cutterTailFrom, interior, s)) {
            s.cut.clear();
            if (s.seams.empty()) {
                s.cut.push_back(wholeTri);
                s.seamScratch.pieceFace.assign(1, 0);
            }
            if (!s.seams.empty() && CutAlongSeams(wholeTri, sourceFirst ? 0 : 1, s.seams, s.cut, s.seamScratch))
                MESHCSG_TRACE_CUT(alongSeams);
            else if (!s.seams.empty())
                MESHCSG_TRACE_CUT(refused);
            if (!s.cut.empty()) {
                TakeSeamPieces(wholeTri, coplanar, sink, s);
                continue;
            }
        }
        if ((!inTail || coplanar) && !s.candidates.empty())
            MESHCSG_TRACE_CUT(byPlanes);
        if (coplanar) {
            // The coplanar split, then the uncovered pieces by planes.
            s.uncovered.clear();
            // The partners are among the cutter's tail.
            s.candidates.erase(std::remove_if(s.candidates.begin(), s.candidates.end(),
                                              [&](int32_t j) { return j < cutterTailFrom; }),
                               s.candidates.end());
            s.partnerSplit.Split(wholeTri, cutter, s.candidates, cover->same, &cover->opposite, s.uncovered);
            float corners[3][3];
            const CoplanarTest inWholePlane(wholeTri.vertex);
            for (const CTriangle& piece : s.uncovered) {
                PieceCorners(piece, corners);
                s.candidates.clear();
                cutterTree.QuerySorted(PieceBox(corners, pad), s.candidates);
                GatherCutters(piece, cutter, pad, s, &inWholePlane, cutterTailFrom);
                CutByPlanes(piece, pad, out, s);
            }
            sink.OwnFaces();
            continue;
        }
        GatherCutters(wholeTri, cutter, pad, s);
        CutByPlanes(wholeTri, pad, out, s);
    }
    if (tail && *tail < 0)
        *tail = static_cast<int32_t>(out.size());
    sink.OwnFaces();
}

}  // namespace

namespace {

int32_t CutBoth(SingleMesh* x, SingleMesh* y, int32_t* tailX, int32_t* tailY, bool bySeams,
                std::vector<int32_t>* facesX = nullptr, std::vector<int32_t>* facesY = nullptr,
                CoplanarCover* coverX = nullptr, CoplanarCover* coverY = nullptr)
{
    if (!x || !y)
        return 0;
    const tol::StageScale stageScale(x, y);
    const float pad = tol::CallScale().ContactBoxPad();
    Scratch scratch;
    TriangleList outX;
    TriangleList outY;
    if (facesX)
        facesX->clear();
    if (facesY)
        facesY->clear();
    // The tails as they come in: the cut of x names its own output in tailX.
    const int32_t tailFromX = tailX ? *tailX : INT32_MAX, tailFromY = tailY ? *tailY : INT32_MAX;
    CutSource(*x, *y, pad, tailX, tailFromY, outX, scratch, bySeams, true, facesX, coverX);
    CutSource(*y, *x, pad, tailY, tailFromX, outY, scratch, bySeams, false, facesY, coverY);
    x->setNull();
    y->setNull();
    CTriSplitter::AddTriangleList(outX, x);
    CTriSplitter::AddTriangleList(outY, y);
    MESHCSG_REPORT_CUT_TRACE();
    return 1;
}

}  // namespace

int32_t CutIntersectMeshes(SingleMesh* x, SingleMesh* y, int32_t* tailX, int32_t* tailY)
{
    return CutBoth(x, y, tailX, tailY, false);
}

int32_t CutIntersectMeshesAlongSeams(SingleMesh* x, SingleMesh* y, int32_t* tailX, int32_t* tailY,
                                     std::vector<int32_t>* facesX, std::vector<int32_t>* facesY,
                                     CoplanarCover* coverX, CoplanarCover* coverY)
{
    return CutBoth(x, y, tailX, tailY, true, facesX, facesY, coverX, coverY);
}

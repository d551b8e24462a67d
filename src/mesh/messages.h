/*
 * Supplies the wording of diagnostics as compile-time constants, so callers pass a name and never
 * build the text. Texts without a conversion suit LogText, as CTriangle uses them; those with %s,
 * %d or %g need LogFormat, whose arguments must match them in number, order and type. Being
 * constexpr at namespace scope, the pointers are private to each source that includes them, so
 * repeated inclusion causes no link clash.
 */
#pragma once

// Every diagnostic text of the library, as it stands (UTF-8 in the source).
// They are converted to the GBK code page when logged (see log.h).

namespace msg {

// Geometry
constexpr const char* kJudeSideOfPlaneBadArg = "函数CTriangle::JudeSideOfPlane参数错误";
// Logged when CLine::GetSide returns none of left, right or on for a corner; the test stops there
// with TRI_LINE_ERROR.
constexpr const char* kJudeSideOfLineSideFailed = "Error!TriLineSide CTriangle::JudeSideOfLine().";
// Logged after all three side tests succeed but leave zero corners left and zero right, so the
// whole triangle lies on the line.
constexpr const char* kJudeSideOfLineNoSide = "TriLineSide CTriangle::JudeSideOfLine出错！";
constexpr const char* kLineGetIntersectionBadArg = "函数CLine::GetIntersection参数错误";
constexpr const char* kLineGetSideError = "函数CLine::GetSide错误";

// Splitter
constexpr const char* kAddTriangleNoMesh = "CTriSplitter::AddTriangle";
constexpr const char* kSplitByPlaneBadArg = "CTriSplitter::SplitOneTriByPlane,参数出错！";
constexpr const char* kSplitByPlaneFailed = "CTriSplitter::SplitOneTriByPlane出错!";
constexpr const char* kSplitByLineZeroLength = "函数CTriSplitter::SplitOneTriByLine,线的长度为0参数错误";
constexpr const char* kSplitByLineOffPlane = "函数CTriSplitter::SplitOneTriByLine参数错误";
constexpr const char* kSplitByLineFailed = "Error!BOOL CTriSplitter::SplitOneTriByLine().";
// Indexed from zero while the text counts from one: entry 0 ends in tri1, entry 2 in tri3.
constexpr const char* kSplitByLineOneLeftTwoRight[3] = {
    "Error!SplitOneTriByLine(),TRI_LINE_ONELEFTTWORIGHT,tri1",
    "Error!SplitOneTriByLine(),TRI_LINE_ONELEFTTWORIGHT,tri2",
    "Error!SplitOneTriByLine(),TRI_LINE_ONELEFTTWORIGHT,tri3",
};
constexpr const char* kSplitByLineOneRightTwoLeft[3] = {
    "Error!SplitOneTriByLine(),TRI_LINE_ONERIGHTTWOLEFT,tri1",
    "Error!SplitOneTriByLine(),TRI_LINE_ONERIGHTTWOLEFT,tri2",
    "Error!SplitOneTriByLine(),TRI_LINE_ONERIGHTTWOLEFT,tri3",
};
constexpr const char* kSplitByLineOneLeftOneRight[2] = {
    "Error!SplitOneTriByLine(),TRI_LINE_ONElEFTONERIGHT,tri1",
    "Error!SplitOneTriByLine(),TRI_LINE_ONElEFTONERIGHT,tri2",
};
// This whole text also begins the next one, so a log search for it finds both.
constexpr const char* kSplitByCoTriNotCoplanar = "CTriSplitter::SplitOneTriByCOTri,参数错误！";
constexpr const char* kSplitByCoTriZeroEdge = "CTriSplitter::SplitOneTriByCOTri,参数错误！有边的长度为0";
constexpr const char* kSplitByTriListEmpty = "函数CTriSplitter::SplitOneTriByTriList参数错误";

// Operation input (printf formats; %s is the mesh, "A" or "B")
constexpr const char* kInputMeshNull = "CSGOperation::ExecuteCSGOperation: mesh %s is null";
constexpr const char* kInputResultNull = "CSGOperation::ExecuteCSGOperation: the result mesh is null";
// Arguments "A", 7, 12, 10 report triangle 7 naming vertex 12 where only 0 to 9 exist.
constexpr const char* kInputTriangleIndex =
    "CSGOperation::ExecuteCSGOperation: mesh %s: triangle %d names vertex %d, but the mesh has %d vertices";
constexpr const char* kInputPositionNotFinite = "CSGOperation::ExecuteCSGOperation: mesh %s: position %d is not finite";
constexpr const char* kInputOriginNotFinite = "CSGOperation::ExecuteCSGOperation: mesh %s: origin is not finite";
// Two finite floats can still overflow when added: 3e38 + 3e38 exceeds the largest float, about
// 3.4e38, and becomes infinite.
constexpr const char* kInputPositionPlusOriginNotFinite =
    "CSGOperation::ExecuteCSGOperation: mesh %s: position %d moved by the origin is not finite";
// The adjacent literals join into one format, so the space ending the first keeps "axis" and the
// bracket apart.
constexpr const char* kInputPositionOutOfRange =
    "CSGOperation::ExecuteCSGOperation: mesh %s: position %d lies farther than %g from zero on an axis "
    "(origin added), beyond the range single precision can compute with";
constexpr const char* kScaleBeyondFloat =
    "CSGOperation::ExecuteCSGOperation: the surfaces meet where single precision cannot tell them apart "
    "(the solids differ too much in size for their place); the result is empty";
constexpr const char* kOperationFailed =
    "CSGOperation::ExecuteCSGOperation: the operation failed (out of memory or internal error); the result is empty";
constexpr const char* kAssignmentFailed =
    "CSGOperation::operator=: the copy failed (out of memory); the object keeps its former content";

// Conforming result (printf formats)
constexpr const char* kConformingTriangleIndex =
    "MakeConformingResult: triangle %d names vertex %d, but the result has %d vertices; the result is copied as it is";
constexpr const char* kConformingPositionNotFinite =
    "MakeConformingResult: position %d is not finite; the result is copied as it is";
// Takes no arguments, unlike the two formats before it.
constexpr const char* kConformingFailed =
    "MakeConformingResult: out of memory or internal error; the result is copied as it is";

}  // namespace msg

/*
 * Derives a call's tolerance scale from the boxes and offset that `_offset` stored.
 */
#include "boolean/operation_scale.h"

bool CSGOperationScale::Of(const CSGOperation& op, tol::Scale* scale)
{
    // A solid without positions leaves its box null, with no corners to measure.
    if (op.mBoxA.isNull() || op.mBoxB.isNull()) {
        *scale = tol::Scale();
        return false;
    }
    *scale = tol::Scale::OfBoxes(op.mBoxA.getMinimum(), op.mBoxA.getMaximum(), op.mBoxB.getMinimum(),
                                 op.mBoxB.getMaximum(), tol::MaxAbsCoord(op.mOffset));
    return true;
}

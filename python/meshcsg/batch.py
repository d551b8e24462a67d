"""Many Booleans at once, on a pool of threads or on a Dask cluster."""

import concurrent.futures
import os
import time
from dataclasses import dataclass, field
from typing import Optional, Tuple

from . import _meshcsg

_KINDS = ("intersection", "union", "difference", "inside", "outside")


@dataclass
class BatchResult:
    """The outcome of one pair of a batch.

    index: the pair's place in the input; mesh: the result, or None when the
    pair failed; error: why it failed (the ValueError's or OSError's text),
    None when it did not; notes: the repairs and library diagnostics that
    boolean() would have warned about; seconds: reading and computing time.
    """

    index: int
    mesh: Optional[_meshcsg.Mesh]
    error: Optional[str] = None
    notes: Tuple[str, ...] = field(default_factory=tuple)
    seconds: float = 0.0

    @property
    def ok(self):
        return self.error is None


def _operand(x):
    """A file path is read on the worker; anything else is an operand as it is."""
    if isinstance(x, (str, bytes, os.PathLike)):
        return _meshcsg.load(os.fsdecode(x))
    return x


def run_pair(kind, index, pair, raw, check, merge_distance=0.0):
    """One pair of a batch, on whichever worker runs it; never raises for a bad pair."""
    start = time.perf_counter()
    try:
        a, b = pair
        mesh = _meshcsg._boolean_quiet(kind, _operand(a), _operand(b), raw=raw, check=check,
                                       merge_distance=merge_distance)
        return BatchResult(index, mesh, None, tuple(mesh.messages), time.perf_counter() - start)
    except (ValueError, TypeError, OSError) as e:
        return BatchResult(index, None, str(e), (), time.perf_counter() - start)


def _progress_bar(total, kind, progress):
    if not progress:
        return None
    try:
        from tqdm import tqdm
    except ImportError:  # the bar is a convenience, never a reason to fail
        return None
    return tqdm(total=total, desc=f"meshcsg {kind}", unit="pair")


def batch(kind, pairs, client=None, max_workers=None, progress=True, *, raw=False, check=True, merge_distance=0.0):
    """batch(kind, pairs, client=None, max_workers=None, progress=True, *, raw=False, check=True,
    merge_distance=0) -> list

    Runs boolean(kind, a, b) for every pair (a, b) of `pairs` and returns one
    BatchResult per pair, in the order of the pairs. An operand is anything
    boolean() takes, or the path of a mesh file, which the worker reads.
    Operands are checked and repaired as in boolean() (raw, check and
    merge_distance as there); a pair that fails
    gives a record with .error set and does not stop the others.

    Without a client the pairs run on a concurrent.futures thread pool of
    max_workers threads (the Booleans run without the interpreter lock). With
    a dask.distributed Client they run on its cluster: a LocalCluster, or any
    scheduler the client is connected to (max_workers is then not used).
    progress=True shows a tqdm progress bar on standard error.

    Example:
        >>> pairs = [((v, f), (v + d, f)) for d in (0.25, 0.5, 0.75)]
        >>> [round(r.mesh.volume, 6) for r in meshcsg.batch('intersection', pairs, progress=False)]
        [0.421875, 0.125, 0.015625]
    """
    pairs = list(pairs)
    known = (isinstance(kind, str) and kind in _KINDS) or (
        isinstance(kind, int) and not isinstance(kind, bool) and 0 <= kind < len(_KINDS))
    if not known:
        raise ValueError(f"unknown kind {kind!r}: one of {', '.join(map(repr, _KINDS))} or 0 to 4")
    bar = _progress_bar(len(pairs), kind, progress)
    try:
        if client is not None:
            from distributed import as_completed
            futures = [client.submit(run_pair, kind, i, pair, raw, check, merge_distance, pure=False)
                       for i, pair in enumerate(pairs)]
            for _ in as_completed(futures):
                if bar is not None:
                    bar.update(1)
            return client.gather(futures)
        with concurrent.futures.ThreadPoolExecutor(max_workers=max_workers) as pool:
            futures = [pool.submit(run_pair, kind, i, pair, raw, check, merge_distance) for i, pair in enumerate(pairs)]
            for _ in concurrent.futures.as_completed(futures):
                if bar is not None:
                    bar.update(1)
            return [f.result() for f in futures]
    finally:
        if bar is not None:
            bar.close()

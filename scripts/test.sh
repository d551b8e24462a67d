#!/usr/bin/env bash
# Sets up a fresh machine and passes the tests: the CI job.
set -euo pipefail
exec bash "$(dirname "$0")/../.ci/run"

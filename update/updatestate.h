#pragma once

// The states of a firmware update: the downloader reports them, the update
// dialog shows them. They cross signals as int (the dialog's setUpdateState
// takes any int and shows an unknown value as Idle).
namespace UpdateState {
enum State : int { Idle = 0, Busy = 1, Downloading = 2, Success = 3, Failed = 4 };
} // namespace UpdateState

// What the system counts of this test process while it runs: its threads, and the converter
// processes it has started (children named ffmpeg.exe), each from a fresh system snapshot.
#pragma once

int OwnThreadCount();
int OwnConverterCount();

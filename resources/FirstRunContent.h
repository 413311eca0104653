#pragma once
// The first-run content, written when programFolder holds no fts.000: the demo play list
// (also made the current, named play list), the two sample banks, the two demonstration
// songs, the metronome, the unpacked samples, and last the empty fts.000. Every file is
// created or overwritten; one that cannot be created is skipped and the rest are still
// written. The folders of programFolder must exist already. Main thread, at start-up.
void writeFirstRunContent();

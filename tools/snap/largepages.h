#pragma once

namespace stillmark::snap
{

/// Lets the kernel back this process's heap with 2 MiB pages. A run of the tool touches about
/// ten megabytes of fresh memory (the decoder's pictures, the converted frame, the encoded
/// file); in 4 KiB pages that is thousands of page faults, which on a virtual machine are the
/// largest part of a cold one-frame run. Call first thing in main(), before any thread starts.
/// Without transparent huge pages (or on another C library) it changes nothing that matters.
/// `manyThreads`: several threads will allocate at once (a batch), so each keeps its own heap.
void preferLargePages(bool manyThreads);

} // namespace stillmark::snap

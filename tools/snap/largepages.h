#pragma once

namespace stillmark::snap
{

/// Lets the kernel back this process's heap with 2 MiB pages. A run of the tool touches about
/// ten megabytes of fresh memory (the decoder's pictures, the converted frame, the encoded
/// file); in 4 KiB pages that is thousands of page faults, which on a virtual machine are the
/// largest part of a cold one-frame run. Call first thing in main(), before any thread starts.
/// Without transparent huge pages (or on another C library) it changes nothing that matters.
void preferLargePages();

/// Lets threads started from now on take heaps of their own: a batch's readers and writers
/// would otherwise queue on the one heap's lock. Call before they start.
void allowHeapPerThread();

} // namespace stillmark::snap

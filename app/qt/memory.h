#pragma once
// Memory the program has freed stays with the C library for reuse; after a large
// window goes away and before a long stay in the tray it is handed back to the system.

// Returns freed memory to the system now (a no-op where the C library cannot).
void ReturnFreedMemory();

// The same, once the current event handler and the deletions it queued have run.
void ReturnFreedMemoryLater();

// Large blocks (pictures, window buffers) get memory of their own from the system,
// which goes back to it as soon as they are freed, instead of coming from the heap
// that they would leave full of holes as pictures come and go.
void KeepLargeBlocksApart();

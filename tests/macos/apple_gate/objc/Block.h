// Apple's <Block.h> (libSystem, macOS 10.6), which GNUstep's headers include on Apple's path when
// the compiler has blocks: the copy and release of a block (for the Apple gate; nothing here runs).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif
void* _Block_copy(const void* block);
void _Block_release(const void* block);
#ifdef __cplusplus
}
#endif

#define Block_copy(...) ((__typeof(__VA_ARGS__))_Block_copy((const void*)(__VA_ARGS__)))
#define Block_release(...) _Block_release((const void*)(__VA_ARGS__))

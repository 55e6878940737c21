// Where interrupts, exceptions and system calls come in.

#define INTERRUPT_FLAG 9
#define RED_ZONE 128

    .text

// One stub for each of the 256 vectors, 16 bytes apart. They give every trap the same frame: see TrapFrame.
    .balign 16
    .globl trap_stubs
trap_stubs:
    .set vector, 0
    .rept 256
    .balign 16
    .if vector != 8 && (vector < 10 || vector > 14) && vector != 17 && vector != 21 && vector != 29 && vector != 30
    push $0 // for these the processor pushes no error code
    .endif
    push $vector
    jmp trap_entry
    .set vector, vector + 1
    .endr

trap_entry:
    .irp register, rax, rcx, rdx, rsi, rdi, r8, r9, r10, r11
    push %\register
    .endr
    mov %rsp, %rdi
    mov %rbp, %rsi
    cld
    call trap_dispatch
    .irp register, r11, r10, r9, r8, rdi, rsi, rdx, rcx, rax
    pop %\register
    .endr
    add $16, %rsp
    iretq

// SYSCALL leaves the return address in RCX and the flags in R11. Caller and kernel are both in ring 0, so the way back
// is a plain jump. The caller's stack is never touched: the red zone below its pointer may be in use.
    .globl syscall_entry
syscall_entry:
    mov %rsp, caller_stack(%rip)
    // A call may ring the alarm, whose handler makes calls of its own. Those go on further down this stack.
    cmp $syscall_stack, %rsp
    jb 1f
    cmp $syscall_stack_top, %rsp
    jae 1f
    sub $(RED_ZONE), %rsp
    and $-16, %rsp
    jmp 2f
1:  mov $syscall_stack_top, %esp
2:  push caller_stack(%rip)
    .irp register, rcx, r11, rax, r9, r8, r10, rdx, rsi, rdi
    push %\register
    .endr
    mov %rsp, %rdi // a SystemCall
    call syscall_dispatch
    .irp register, rdi, rsi, rdx, r10, r8, r9, r11, r11, rcx
    pop %\register
    .endr
    // Interrupts come back on only after this stack is left: the tick's handler makes system calls too.
    pop %rsp
    bt $(INTERRUPT_FLAG), %r11
    jnc 1f
    sti
1:  jmp *%rcx

    .bss
    .balign 16
syscall_stack:
    .skip 64 * 1024
syscall_stack_top:
caller_stack:
    .skip 8

    .section .note.GNU-stack, "", @progbits

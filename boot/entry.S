// From the boot loader, in 32-bit mode without paging, to kernel_entry in 64-bit mode.

#define MULTIBOOT_MAGIC 0x1BADB002
#define MULTIBOOT_FLAGS 7 // aligned modules, memory information, a video mode

#define TABLE 0x03      // present, writable
#define LARGE_PAGE 0x83 // the same, and 2 MiB
#define CR0_ON 0x80000003 // paging, monitor coprocessor, protection
#define CR0_EMULATE_FPU 4
#define CR4_ON 0x620 // PAE and SSE with its exceptions; without OSXSAVE there is no AVX state to save
#define EFER 0xC0000080
#define EFER_ON 0x101 // long mode, system calls
#define CODE_SELECTOR 0x08
#define DATA_SELECTOR 0x10

    .section .multiboot, "ax"
    .balign 4
    .long MULTIBOOT_MAGIC, MULTIBOOT_FLAGS, -(MULTIBOOT_MAGIC + MULTIBOOT_FLAGS)
    .long 0, 0, 0, 0, 0    // the addresses are the ELF headers'
    .long 0, 1280, 720, 32 // linear graphics

    .code32
    .globl trampoline
trampoline:
    cld
    mov $boot_stack_top, %esp

    // Map the first GiB one to one.
    movl $boot_level3 + TABLE, level4_table
    movl $boot_directory + TABLE, boot_level3
    mov $(LARGE_PAGE), %eax
    xor %ecx, %ecx
1:  mov %eax, boot_directory(, %ecx, 8)
    add $0x200000, %eax
    inc %ecx
    cmp $512, %ecx
    jne 1b

    mov $level4_table, %eax
    mov %eax, %cr3
    mov $(CR4_ON), %eax
    mov %eax, %cr4
    mov $(EFER), %ecx
    rdmsr
    or $(EFER_ON), %eax
    wrmsr
    mov %cr0, %eax
    and $~CR0_EMULATE_FPU, %eax
    or $(CR0_ON), %eax
    mov %eax, %cr0

    lgdt descriptor_table_pointer
    ljmp $(CODE_SELECTOR), $long_mode

    .code64
long_mode:
    mov $(DATA_SELECTOR), %eax
    mov %eax, %ds
    mov %eax, %es
    mov %eax, %ss
    mov $boot_stack_top, %esp
    fninit
    mov %ebx, %edi // the loader's information
    call kernel_entry

    .text
    .globl halt_forever
halt_forever:
    cli
    hlt
    jmp halt_forever

// Enters the C library as Linux would: the start block on the stack, no frame and no exit routine.
    .globl start_process
start_process:
    mov %rdi, %rsp
    xor %ebp, %ebp
    xor %edx, %edx
    jmp _start

    .data
    .balign 8
    .globl descriptor_table
descriptor_table:
    .quad 0
    .quad 0x00AF9A000000FFFF // 64-bit code
    .quad 0x00CF92000000FFFF // data
    .quad 0, 0               // the task-state segment, filled in later
descriptor_table_pointer:
    .word descriptor_table_pointer - descriptor_table - 1
    .long descriptor_table

    .bss
    .balign 4096
    .globl level4_table, boot_level3
level4_table:
    .skip 4096
boot_level3:
    .skip 4096
boot_directory:
    .skip 4096
    .skip 16 * 1024
boot_stack_top:

    .section .note.GNU-stack, "", @progbits

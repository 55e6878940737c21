/* The image: loaded at 2 MiB and mapped one to one. */

ENTRY(trampoline)

PHDRS {
    text PT_LOAD FLAGS(5);
    data PT_LOAD FLAGS(6);
    xray PT_LOAD FLAGS(4);
    tls PT_TLS;
    unwind PT_GNU_EH_FRAME;
}

SECTIONS {
    . = 2M;
    image_start = .;
    /* The C library wants the symbol, but reads the start block's headers instead. */
    __ehdr_start = .;

    .text : {
        KEEP(*(.multiboot))
        *(.text.unlikely .text.unlikely.*)
        *(.text .text.* __libc_freeres_fn)
    } :text
    .init : { KEEP(*(SORT_NONE(.init))) }
    .fini : { KEEP(*(SORT_NONE(.fini))) }
    .plt : { *(.plt .iplt) }
    .rela.plt : {
        PROVIDE_HIDDEN(__rela_iplt_start = .);
        *(.rela.iplt)
        PROVIDE_HIDDEN(__rela_iplt_end = .);
    }
    .rodata : { *(.rodata .rodata.*) }
    .eh_frame_hdr : { *(.eh_frame_hdr) } :text :unwind
    .eh_frame : { KEEP(*(.eh_frame)) } :text
    .gcc_except_table : { *(.gcc_except_table .gcc_except_table.*) }

    /* On pages of its own: an emulator checks every write to a page that it has translated code from. */
    . = ALIGN(4K);
    .tdata : { *(.tdata .tdata.*) } :data :tls
    .tbss : { *(.tbss .tbss.* .tcommon) } :data :tls
    .preinit_array : {
        PROVIDE_HIDDEN(__preinit_array_start = .);
        KEEP(*(.preinit_array))
        PROVIDE_HIDDEN(__preinit_array_end = .);
    } :data
    .init_array : {
        PROVIDE_HIDDEN(__init_array_start = .);
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) .init_array))
        PROVIDE_HIDDEN(__init_array_end = .);
    }
    .fini_array : {
        PROVIDE_HIDDEN(__fini_array_start = .);
        KEEP(*(SORT_BY_INIT_PRIORITY(.fini_array.*) .fini_array))
        PROVIDE_HIDDEN(__fini_array_end = .);
    }
    .got : { *(.got .igot .got.plt .igot.plt) }
    .data : { *(.data .data.*) }
    .bss : { *(.bss .bss.* COMMON) }
    _end = .;

    /* The X-ray's blobs show the machine code, so adding them must change none of it. They come last, and the code
       learns every address that depends on their size from this table: see image_tail.h. */
    .xray ALIGN(4K) : {
        image_tail = .;
        QUAD(xray_classes) QUAD(xray_map)
        QUAD(xray_map) QUAD(xray_end)
        QUAD(dma_pool) QUAD(dma_pool_end)
        QUAD(dma_pool_end) QUAD(process_stack_top)
        xray_classes = .;
        KEEP(*(.xray.classes))
        xray_map = .;
        KEEP(*(.xray.map))
        xray_end = .;
    } :xray

    /* Neither of these needs zeroing, so they lie behind what the loader has to fill. */
    . = ALIGN(4K);
    dma_pool = .;
    . += 16M;
    dma_pool_end = .;
    . += 8M;
    process_stack_top = .;

    /* For the program headers that the kernel hands to the C library. */
    tls_start = ADDR(.tdata);
    tls_data_end = tls_start + SIZEOF(.tdata);
    tls_end = ADDR(.tbss) + SIZEOF(.tbss);
    tls_alignment = MAX(ALIGNOF(.tdata), ALIGNOF(.tbss));
    unwind_start = ADDR(.eh_frame_hdr);
    unwind_end = unwind_start + SIZEOF(.eh_frame_hdr);

    /DISCARD/ : { *(.note.* .comment .stapsdt.base .gnu.warning.*) }
}

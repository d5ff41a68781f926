; SPDX-License-Identifier: MIT
; Reads both generated tables back the way the DDS firmware does, through
; computed-goto retlw tables, and stores every byte in RAM for the simulator
; to inspect: the 28 decade bytes from 10 Hz up, then the 4 IF bytes, each
; word least significant byte first. 0xA5 in `finished` marks a complete run.
;
; Each table must not cross a 256-word page: `addwf PCL,F` carries nothing
; into PCLATH, so a crossing table would jump into the wrong page. The check
; below makes such a layout an assembly error. DECADES_AT may be given on the
; command line (gpasm -D) to move the tables.

        list    p=16f88, r=dec
        include <p16f88.inc>
        __config _CONFIG1, _INTRC_IO & _WDT_OFF & _LVP_OFF & _PWRTE_ON

        #ifndef DECADES_AT
        #define DECADES_AT 0x100
        #endif

        cblock  0x20
        table_bytes:32
        count
        index
        finished
        endc

        org     0
        goto    start

start:
        clrf    finished
        movlw   table_bytes
        movwf   FSR
        clrf    count
decade_loop:
        movf    count, W
        call    read_decade
        movwf   INDF
        incf    FSR, F
        incf    count, F
        movf    count, W
        xorlw   28
        btfss   STATUS, Z
        goto    decade_loop
        clrf    count
if_loop:
        movf    count, W
        call    read_if
        movwf   INDF
        incf    FSR, F
        incf    count, F
        movf    count, W
        xorlw   4
        btfss   STATUS, Z
        goto    if_loop
        movlw   0xA5
        movwf   finished
done:
        goto    done

        org     DECADES_AT
; W = byte index, 0 to 27; returns that byte of decades.inc in W.
read_decade:
        movwf   index
        movlw   high decades_start
        movwf   PCLATH
        movf    index, W
        addwf   PCL, F
decades_start:
        include "decades.inc"
decades_end:
        if high(decades_start) != high(decades_end - 1)
        error   "decades table crosses a 256-word page"
        endif

; W = byte index, 0 to 3; returns that byte of iftable.inc in W.
read_if:
        movwf   index
        movlw   high if_start
        movwf   PCLATH
        movf    index, W
        addwf   PCL, F
if_start:
        include "iftable.inc"
if_end:
        if high(if_start) != high(if_end - 1)
        error   "IF table crosses a 256-word page"
        endif

        end

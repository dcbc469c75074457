; Serial port helpers: send and receive bytes through COM1.
; COM1 equ 3F8h  (this line is a comment)

MAXLEN      equ 80
PORT        =   3F8h
LSR_READY   EQU 20h

Point       struc
px          dw  ?
py          dw  ?
Point       ends

SaveRegs    macro
            push ax
            push dx
            endm

            .data
count       dw  0
buffer:     db  MAXLEN dup (?)
total::     dd  0

            .code
SendByte    proc near           ; AL = byte to send
            mov  dx, PORT + 5
wait_tx:    in   al, dx
            test al, LSR_READY
            jz   wait_tx
            ret
SendByte    endp

cProc ReadByte, <PUBLIC>, <si, di>
            mov  dx, PORT
            in   al, dx
cEnd

cProc NoComma
            end

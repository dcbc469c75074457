all: prog

prog: main.o util.o
	cc -o prog main.o util.o

clean:
	rm -f prog *.o
